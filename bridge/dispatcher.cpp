/*
 * Takes a request from key check to handler, moving its parts into one Invoke on the way.
 * Authorization is settled before a handler is looked up, so the refusal text does not depend on
 * whether the command exists. The handler's boolean result decides who answers: true leaves the
 * reply to the handler, false makes Dispatch reject with the not-found text.
 */
#include "bridge/dispatcher.h"

#include <exception>

#include "bridge/authorization/authorization.h"
#include "bridge/command_name.h"
#include "bridge/transport/invoke_key.h"
#include "support/log.h"

namespace orvane::bridge {
namespace {

// Runs a handler; an exception escaping it becomes the command's error, so a
// fault in one command never takes the host down.
bool RunHandler(const bridge::CommandHandler& handler, Invoke& invoke) {
  try {
    return handler(invoke);
  } catch (const std::exception& e) {
    invoke.responder.Reject(e.what());
    // Counts as handled, so Dispatch does not add a not-found rejection to the one just sent.
    return true;
  }
}

}  // namespace

std::string NotFoundText(std::string_view command) { return "Command " + std::string(command) + " not found"; }

Dispatcher::Dispatcher(std::string invoke_key, Authorization authorization, CommandRoutes routes)
    : invoke_key_(std::move(invoke_key)), authorization_(std::move(authorization)), routes_(std::move(routes)) {}

bool Dispatcher::CheckKey(std::string_view key) const {
  if (InvokeKeyMatches(key, invoke_key_)) return true;
  log::Warn("a command request carried an invoke key that is not the expected one; it gets no reply");
  return false;
}

void Dispatcher::Dispatch(const WebviewInfo& webview, InvokeRequest request, const InvokeResponder& responder) const {
  if (!CheckKey(request.invoke_key)) return;

  CommandName name = SplitCommandName(request.cmd);
  std::optional<GrantsRef> grants;
  if (authorization_.authorize) {
    grants =
        authorization_.authorize(AuthorizationQuery{request.cmd, webview.window_label, webview.label, request.origin});
  }
  // With no authorize function grants stays empty, so an enforced command is refused; one that is
  // not enforced goes on with a default GrantsRef.
  if (!grants && IsCheckEnforced(request.cmd, authorization_.app_commands_checked)) {
    responder.Reject(NotAllowedMessage(request.cmd));
    return;
  }

  Invoke invoke;
  invoke.command = name.command;
  // From here request.cmd is moved out; the not-found texts use invoke.cmd or name, which owns its
  // strings.
  invoke.cmd = std::move(request.cmd);
  invoke.body = std::move(request.body);
  invoke.headers = std::move(request.headers);
  invoke.origin = std::move(request.origin);
  invoke.webview = webview;
  invoke.grants = grants ? std::move(*grants) : GrantsRef();
  invoke.responder = responder;

  if (name.is_plugin) {
    const bridge::CommandModule* plugin = routes_.find_module ? routes_.find_module(name.plugin) : nullptr;
    // `plugin:event|foo` looks up `event` and, when its handler returns false, rejects with
    // "Command foo not found".
    if (!plugin || !plugin->handler || !RunHandler(plugin->handler, invoke))
      responder.Reject(NotFoundText(name.command));
    return;
  }
  if (!routes_.app_commands || !RunHandler(routes_.app_commands, invoke)) responder.Reject(NotFoundText(invoke.cmd));
}

}  // namespace orvane::bridge
