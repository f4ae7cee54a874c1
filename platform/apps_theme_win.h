#pragma once
// The user's light or dark choice for applications (Settings > Personalisation >
// Colours), which a window without a theme of its own follows.

#include <optional>

namespace orvane::platform {

// The registry value AppsUseLightTheme under HKEY_CURRENT_USER
// Software\Microsoft\Windows\CurrentVersion\Themes\Personalize: true for light,
// false for dark, nullopt when it is not set (Windows then shows light).
std::optional<bool> AppsUseLightTheme();

}  // namespace orvane::platform
