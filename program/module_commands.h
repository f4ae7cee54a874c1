#pragma once
// The command names of every command module this program registers that the
// permission data covers, each read from the module's own command table and
// keyed by the name of its permission manifest: `core:<family>` for a built-in
// family, the plugin's name for a plugin. The build compares these with the
// manifests (program/tools/command_listing.cpp, tools/command_check.py). The
// channel-data family is left out: its one command is never subject to
// authorization, so no manifest names it.

#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace orvane::program {

struct ModuleCommands {
  std::string manifest;  // the manifest that names the module's commands
  std::vector<std::string> commands;
};

// Manifests whose commands no module answers: the tray's commands are granted
// although no tray family is registered, and are answered as not found.
inline constexpr std::string_view kManifestsWithoutModule[] = {"core:tray"};

// The plugins in their order of registration, then the built-in families in
// theirs. Fails when a built-in family of the registration order has no
// command table here, so a new family cannot slip past the comparison.
Result<std::vector<ModuleCommands>> ProgramModuleCommands();

}  // namespace orvane::program
