#pragma once
// A plugin: the unit registered with the application builder. It is a command
// module (bridge/command_module.h) that may also bring a setup hook and a
// run-event hook.

#include <functional>

#include <nlohmann/json.hpp>

#include "bridge/command_module.h"
#include "support/result.h"

namespace orvane::app {

class Application;

enum class RunEvent { kReady, kExitRequested, kExit };

using PluginSetup = std::function<Status(Application& app, const nlohmann::json& settings)>;
using RunEventHook = std::function<void(Application& app, RunEvent event)>;

struct Plugin : bridge::CommandModule {
  PluginSetup setup;
  RunEventHook on_event;
};

// A plugin is valid when it has a name made of lower-case letters, digits, '-'
// and '_' (it becomes part of every command name), and a handler when it lists commands.
bool PluginIsValid(const Plugin& plugin);

}  // namespace orvane::app
