/*
 * Checks plugin names and handlers and keeps the ordered plugin list for Run.
 */
#include "app/builder.h"

#include <algorithm>

namespace orvane::app {

bool PluginIsValid(const Plugin& plugin) {
  if (plugin.name.empty()) return false;
  for (char c : plugin.name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return plugin.commands.empty() || static_cast<bool>(plugin.handler);
}

// The default hook succeeds, so Run can call setup_hook() even when the program sets none.
AppBuilder::AppBuilder() : setup_([](const AppHandle&) { return Ok(); }) {}

void AppBuilder::RegisterPlugin(Plugin plugin) {
  // Registering A, B and then A again leaves B, A: the replacement goes last.
  std::erase_if(plugins_, [&](const Plugin& p) { return p.name == plugin.name; });
  plugins_.push_back(std::move(plugin));
}

}  // namespace orvane::app
