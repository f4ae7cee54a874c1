/*
 * Splits a command name by position alone and reports no error, so a malformed name comes back
 * with empty parts.
 */
#include "bridge/command_name.h"

namespace orvane::bridge {

CommandName SplitCommandName(std::string_view cmd) {
  constexpr std::string_view kPrefix = "plugin:";
  CommandName name;
  if (cmd.substr(0, kPrefix.size()) != kPrefix) {
    name.command = std::string(cmd);
    return name;
  }
  name.is_plugin = true;
  std::string_view rest = cmd.substr(kPrefix.size());
  auto bar = rest.find('|');
  // Without a bar, substr takes the whole rest: `plugin:fs` gives plugin `fs` and an empty
  // command.
  name.plugin = std::string(rest.substr(0, bar));
  if (bar != std::string_view::npos) {
    std::string_view command = rest.substr(bar + 1);
    name.command = std::string(command.substr(0, command.find('|')));
  }
  return name;
}

}  // namespace orvane::bridge
