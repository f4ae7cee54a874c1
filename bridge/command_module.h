#pragma once
// A command module: what pages can call under one name. It may bring a page
// script and answers the commands it lists through its handler. The built-in
// command families are command modules; a plugin (app/plugin.h) is a command
// module with set-up and run-event hooks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::bridge {

struct Invoke;

struct ModuleScript {
  std::string text;
  bool main_frame_only = true;
};

// Handles one command of the module; answers through the invoke's responder.
// Returns false when the module does not know the command.
using CommandHandler = std::function<bool(Invoke& invoke)>;

struct CommandModule {
  std::string name;
  std::optional<ModuleScript> script;
  std::vector<std::string> commands;  // command names the handler recognises
  CommandHandler handler;
};

}  // namespace orvane::bridge
