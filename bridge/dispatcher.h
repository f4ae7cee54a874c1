#pragma once
// Dispatch of a parsed command request, the same for both transports:
//   1. the invoke key must be the process key, byte for byte; otherwise one
//      line goes to standard error (without the key) and the responder is
//      dropped: the page gets no reply of any kind (a custom-scheme request is
//      then ended by the engine as a failed load, engine/scheme_serving.h);
//   2. the authorization is asked for the grants of (cmd, window, web view,
//      the sending document's origin) and enforced for plugin commands (never for the
//      channel-data fetch) and, when the capability data says so, for the
//      application's own commands: a refusal rejects with
//      "Command <cmd> not allowed by ACL";
//   3. `plugin:<plugin>|<command>` goes to the handler of that plugin (the
//      application's plugins, then the built-in families) with the command name
//      after `|`; an unknown plugin or command rejects with
//      "Command <command> not found";
//   4. a bare name goes to the application's command handler; when it does not
//      handle the name: "Command <cmd> not found".
// Called on the main thread. The handler answers through the responder, once,
// from any thread.

#include <functional>
#include <string>
#include <string_view>

#include "bridge/authorization/authorization_seam.h"
#include "bridge/command_module.h"
#include "bridge/invoke.h"

namespace orvane::bridge {

std::string NotFoundText(std::string_view command);

struct CommandRoutes {
  // The command module (a plugin or a built-in family) called `name`, or null.
  std::function<const bridge::CommandModule*(std::string_view name)> find_module;
  // The application's own command handler; absent, it knows no command.
  bridge::CommandHandler app_commands;
};

class Dispatcher {
 public:
  Dispatcher(std::string invoke_key, Authorization authorization, CommandRoutes routes);

  // Whether `key` is the process key. A mismatch writes one line on standard
  // error that does not show the expected key.
  bool CheckKey(std::string_view key) const;

  // Runs steps 1 to 4 above.
  void Dispatch(const WebviewInfo& webview, InvokeRequest request, const InvokeResponder& responder) const;

 private:
  std::string invoke_key_;
  Authorization authorization_;
  CommandRoutes routes_;
};

}  // namespace orvane::bridge
