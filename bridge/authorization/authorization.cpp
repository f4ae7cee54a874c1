/*
 * Decides whether a command may run and which grants travel with it. Authorize asks the table to
 * Resolve the request, then weighs a refusal against IsCheckEnforced. A refusal that is not
 * enforced becomes Grants without entries, which the callback built by TableAuthorization reports
 * as nullopt, just like an enforced one.
 */
#include "bridge/authorization/authorization.h"

namespace orvane::bridge {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

std::string NotAllowedMessage(std::string_view cmd) { return "Command " + std::string(cmd) + " not allowed by ACL"; }

bool IsCheckEnforced(std::string_view cmd, bool app_declares_own_commands) {
  // Must come before the prefix test, which would otherwise enforce the check on this plugin
  // command.
  if (cmd == kChannelDataFetch) return false;
  return cmd.starts_with(kPluginPrefix) || app_declares_own_commands;
}

std::string ScopeKeyOf(std::string_view cmd) {
  if (!cmd.starts_with(kPluginPrefix)) return kAppScopeKey;
  std::string_view rest = cmd.substr(kPluginPrefix.size());
  // `plugin:fs|read` gives `fs`; without a `|`, find returns npos and substr keeps the whole rest.
  return std::string(rest.substr(0, rest.find('|')));
}

Result<Grants> Authorize(const std::shared_ptr<const PermissionTable>& table, std::string_view cmd,
                         std::string_view window_label, std::string_view webview_label, const OriginClass& origin) {
  std::optional<std::vector<ResolvedEntry>> entries = table->Resolve(cmd, window_label, webview_label, origin);
  if (!entries && IsCheckEnforced(cmd, table->app_declares_own_commands())) return Error(NotAllowedMessage(cmd));
  return Grants(table, entries ? std::move(*entries) : std::vector<ResolvedEntry>{}, ScopeKeyOf(cmd));
}

Authorization TableAuthorization(std::shared_ptr<const PermissionTable> table, OriginClassifier classifier) {
  Authorization authorization;
  // Read before the capture below moves `table` away.
  authorization.app_commands_checked = table->app_declares_own_commands();
  authorization.authorize = [table = std::move(table), classifier = std::move(classifier)](
                                const AuthorizationQuery& q) -> std::optional<GrantsRef> {
    Result<Grants> grants = Authorize(table, q.cmd, q.window_label, q.webview_label, classifier.Classify(q.origin));
    // Entries are never empty when some allow the request.
    if (!grants.ok() || grants.value().entries().empty()) return std::nullopt;
    return std::make_shared<const Grants>(std::move(grants).value());
  };
  return authorization;
}

}  // namespace orvane::bridge
