#include "platform/apps_theme_win.h"

#include <windows.h>

namespace orvane::platform {

std::optional<bool> AppsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value != 0;
}

}  // namespace orvane::platform
