#pragma once
// Readers for the values the window and webview families' setters take, with
// the reader texts of support/json_fields.h. Each returns the value in the form
// the family acts on, or the reason it does not fit.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "support/result.h"

namespace orvane::families {

// "light" or "dark"; null is no theme.
Result<std::optional<config::Theme>> ReadThemeValue(const nlohmann::json& value);

// null, or an object with `type` "Critical" or "Informational". True when attention is asked.
Result<bool> ReadUserAttention(const nlohmann::json& value);

// A cursor icon name in camel case (`default`, `crosshair`, `hand`, ...).
Result<std::string> ReadCursorIcon(const nlohmann::json& value);

// A resize direction (`East`, `North`, `NorthEast`, ...).
Result<std::string> ReadResizeDirection(const nlohmann::json& value);

// `visible`, `transparent` or `overlay`.
Result<std::string> ReadTitleBarStyle(const nlohmann::json& value);

// null, or an object with optional `status` (`none`, `normal`, `indeterminate`,
// `paused`, `error`) and optional `progress` (u64).
Result<bool> ReadProgressState(const nlohmann::json& value);

// null, or an object whose `effects` is a list of effect names.
Result<bool> ReadEffects(const nlohmann::json& value);

// null, a CSS-style text, or three or four u8 values as a list. nullopt for null.
Result<std::optional<config::Rgba>> ReadColor(const nlohmann::json& value);

// An image argument: a resource id, a file path, or the image file's bytes.
Result<bool> ReadImageArgument(const nlohmann::json& value);

// null or an integer (i64); null or a text.
Result<std::optional<std::int64_t>> ReadBadgeCount(const nlohmann::json& value);
Result<std::optional<std::string>> ReadBadgeLabel(const nlohmann::json& value);

}  // namespace orvane::families
