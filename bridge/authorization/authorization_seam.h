#pragma once
// Where the permission check plugs into dispatch. The protocol asks one
// question per request and enforces the answer; the check itself (origin
// classification, the permission table, the matching rules) lives with the
// authorization.

#include <functional>
#include <optional>
#include <string_view>

#include "bridge/invoke.h"
#include "bridge/request_origin.h"

namespace orvane::bridge {

struct AuthorizationQuery {
  std::string_view cmd;           // the full command name as sent
  std::string_view window_label;  // the window that holds the web view
  std::string_view webview_label;
  const RequestOrigin& origin;  // the sending document's origin
};

struct Authorization {
  // The grants that allow the query, or nullopt for a refusal (a matching
  // denial, or no matching grant). Dispatch decides whether a refusal stops
  // the request. Called on the main thread, once per request with the right key.
  std::function<std::optional<GrantsRef>(const AuthorizationQuery&)> authorize;
  // Whether the answer is enforced for the application's own (non-plugin)
  // commands: set when the capability data declares permissions for them.
  bool app_commands_checked = false;
};

}  // namespace orvane::bridge
