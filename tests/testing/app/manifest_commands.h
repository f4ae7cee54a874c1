#pragma once
// The commands a permission manifest of this build names, read from the
// catalog the program carries: for the tray, whose commands no family declares,
// the manifest is where they are written down.

#include <string>
#include <string_view>
#include <vector>

#include "app/permission_data.h"

namespace orvane::app {

// The commands of `manifest` (each has an `allow-` permission), or none when
// the catalog has no such manifest.
inline std::vector<std::string> ManifestCommands(std::string_view manifest) {
  std::vector<std::string> commands;
  for (const Manifest& m : PermissionCatalog()) {
    if (m.name != manifest) continue;
    for (const Permission& p : m.permissions) {
      if (p.identifier.starts_with("allow-") && p.allowed_commands.size() == 1) {
        commands.emplace_back(p.allowed_commands[0]);
      }
    }
  }
  return commands;
}

}  // namespace orvane::app
