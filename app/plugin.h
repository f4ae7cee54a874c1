#pragma once
// A plugin: the unit registered with the application builder. It is a command
// module (bridge/command_module.h) that may also bring a setup hook and a
// run-event hook.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/exit_control.h"
#include "bridge/command_module.h"
#include "bridge/transport/channel.h"
#include "host/resource_table.h"
#include "support/result.h"
#include "support/task_runtime.h"

namespace orvane::app {

enum class RunEvent { kReady, kExitRequested, kExit };

// What a plugin's set-up may take of the running application; a plugin keeps
// only the pieces it uses, never the application. Every piece is shared, so one
// kept past the application's end stays safe to call: the task runtime then
// drops new tasks unrun and its cancellation() is cancelled, and the exit
// control quits nothing.
struct PluginParts {
  std::string package_name;
  std::string package_version;
  // The process arguments without the executable name.
  std::vector<std::string> args;
  // Background work; cancelled and waited for when the application ends.
  std::shared_ptr<tasks::TaskRuntime> tasks;
  // The resource tables of the application, its windows and its web views.
  std::shared_ptr<host::ResourceTables> resources;
  // Where channel messages of commands go.
  bridge::ChannelRoute channels;
  // Exit, restart and the pre-exit clean-up.
  std::shared_ptr<ExitControl> exit;
};

using PluginSetup = std::function<Status(const PluginParts& parts, const nlohmann::json& settings)>;
using RunEventHook = std::function<void(RunEvent event)>;

struct Plugin : bridge::CommandModule {
  PluginSetup setup;
  RunEventHook on_event;
};

// A plugin is valid when it has a name made of lower-case letters, digits, '-'
// and '_' (it becomes part of every command name), and a handler when it lists commands.
bool PluginIsValid(const Plugin& plugin);

}  // namespace orvane::app
