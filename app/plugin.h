#pragma once
// A plugin: the unit registered with the application builder. It may bring a
// page script, a command handler, a setup hook and a run-event hook.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace orvane::bridge {
struct Invoke;
}

namespace orvane::app {

class Application;

struct PluginScript {
  std::string text;
  bool main_frame_only = true;
};

enum class RunEvent { kReady, kExitRequested, kExit };

// Handles one command of the plugin; answers through the invoke's responder.
// Returns false when the plugin does not know the command.
using CommandHandler = std::function<bool(bridge::Invoke& invoke)>;
using PluginSetup = std::function<Status(Application& app, const nlohmann::json& settings)>;
using RunEventHook = std::function<void(Application& app, RunEvent event)>;

struct Plugin {
  std::string name;
  std::optional<PluginScript> script;
  std::vector<std::string> commands;  // command names the handler recognises
  CommandHandler handler;
  PluginSetup setup;
  RunEventHook on_event;
};

// A plugin is valid when it has a name made of lower-case letters, digits, '-'
// and '_' (it becomes part of every command name), and a handler when it lists commands.
bool PluginIsValid(const Plugin& plugin);

}  // namespace orvane::app
