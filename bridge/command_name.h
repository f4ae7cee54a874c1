#pragma once
// Command names as pages send them: `plugin:<plugin>|<command>` for plugin
// commands, a bare name for the application's own commands.

#include <string>
#include <string_view>

namespace orvane::bridge {

inline constexpr char kChannelPluginName[] = "__BRIDGE_CHANNEL__";
// The channel-data fetch; never subject to authorization.
inline constexpr char kChannelDataFetch[] = "plugin:__BRIDGE_CHANNEL__|fetch";

struct CommandName {
  bool is_plugin = false;
  std::string plugin;   // plugin commands only
  std::string command;  // the part after `|` (empty without one), or the bare name
};

// Splits `cmd`: after `plugin:`, the first piece before `|` names the plugin and
// the second names the command; pieces after a second `|` are ignored.
CommandName SplitCommandName(std::string_view cmd);

}  // namespace orvane::bridge
