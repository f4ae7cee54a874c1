#pragma once
// Well-known folders of the user.

#include <optional>
#include <string>

namespace orvane::platform {

// The per-user local application-data folder (XDG data home: $XDG_DATA_HOME, else
// ~/.local/share). Absent when neither is known.
std::optional<std::string> LocalAppDataDir();

}  // namespace orvane::platform
