#pragma once
// The permission check of a command request, as dispatch runs it after the
// invoke-key check and before routing:
//
//   Result<Grants> grants = Authorize(table, cmd, window_label, webview_label, origin);
//   if (!grants.ok()) reject with the JSON string of grants.message();
//
// The check is enforced for every plugin command (`plugin:...`), and for
// application commands only when the table says the application declares
// permissions for its own commands; the channel-data command
// `plugin:__BRIDGE_CHANNEL__|fetch` is never checked. An enforced refusal (a
// denial or a missing grant alike) is the text "Command <cmd> not allowed by
// ACL". An unenforced request passes with whatever entries matched.
//
// Grants travel with the request to the command. A command that reads scopes
// asks them for its values, converted to its own scope type: the values under
// the scope ids of the matched entries, and the global values of its plugin
// (kAppScopeKey for application commands). A value that does not convert fails
// with "error deserializing scope: " and the converter's message.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/authorization/authorization_seam.h"
#include "bridge/authorization/origin_class.h"
#include "bridge/authorization/permission_table.h"
#include "bridge/authorization/scope_store.h"
#include "bridge/command_name.h"
#include "support/result.h"

namespace orvane::bridge {

inline constexpr char kScopeErrorPrefix[] = "error deserializing scope: ";

// "Command <cmd> not allowed by ACL".
std::string NotAllowedMessage(std::string_view cmd);

// Whether a refusal of the check stops the request.
bool IsCheckEnforced(std::string_view cmd, bool app_declares_own_commands);

// The global-scope key of a command: its plugin name, or kAppScopeKey for an
// application command.
std::string ScopeKeyOf(std::string_view cmd);

// Scope values converted to a command's scope type.
template <class T>
struct TypedScope {
  std::vector<T> allow;
  std::vector<T> deny;
};

// Converts one stored scope value; the error text is the converter's message.
template <class T>
using ScopeConverter = std::function<Result<T>(const nlohmann::json&)>;

// The default converter: the type's JSON conversion (nlohmann `get<T>()`).
template <class T>
Result<T> ConvertScopeValue(const nlohmann::json& value) {
  try {
    return value.get<T>();
  } catch (const nlohmann::json::exception& e) {
    return Error(e.what());
  }
}

class Grants {
 public:
  Grants() = default;
  Grants(std::shared_ptr<const PermissionTable> table, std::vector<ResolvedEntry> entries, std::string scope_key)
      : table_(std::move(table)), entries_(std::move(entries)), scope_key_(std::move(scope_key)) {}

  // The matched allowed entries, in table order (empty when the check was not enforced and refused).
  const std::vector<ResolvedEntry>& entries() const { return entries_; }

  // The allow and deny values stored under the scope ids of the matched entries, in entry order.
  template <class T>
  Result<TypedScope<T>> CommandScope(const ScopeConverter<T>& convert = ConvertScopeValue<T>) const {
    TypedScope<T> out;
    if (!table_) return out;
    for (const ResolvedEntry& entry : entries_) {
      if (!entry.scope_id) continue;
      const ScopeValues* values = table_->scopes().CommandScope(*entry.scope_id);
      if (values == nullptr) continue;
      ORVANE_RETURN_IF_ERROR(Append(values->allow, convert, out.allow));
      ORVANE_RETURN_IF_ERROR(Append(values->deny, convert, out.deny));
    }
    return out;
  }

  // The global allow and deny values of the command's plugin.
  template <class T>
  Result<TypedScope<T>> GlobalScope(const ScopeConverter<T>& convert = ConvertScopeValue<T>) const {
    TypedScope<T> out;
    if (!table_) return out;
    const ScopeValues* values = table_->scopes().GlobalScope(scope_key_);
    if (values == nullptr) return out;
    ORVANE_RETURN_IF_ERROR(Append(values->allow, convert, out.allow));
    ORVANE_RETURN_IF_ERROR(Append(values->deny, convert, out.deny));
    return out;
  }

 private:
  template <class T>
  static Status Append(const std::vector<nlohmann::json>& values, const ScopeConverter<T>& convert,
                       std::vector<T>& out) {
    for (const nlohmann::json& value : values) {
      Result<T> converted = convert(value);
      if (!converted.ok()) return Error(kScopeErrorPrefix + converted.message());
      out.push_back(std::move(converted).value());
    }
    return Ok();
  }

  std::shared_ptr<const PermissionTable> table_;
  std::vector<ResolvedEntry> entries_;
  std::string scope_key_;
};

// Runs the check for one request. `window_label` is the label of the window
// holding the web view, `webview_label` the web view's own. Fails with
// NotAllowedMessage(cmd) when the check is enforced and refuses.
Result<Grants> Authorize(const std::shared_ptr<const PermissionTable>& table, std::string_view cmd,
                         std::string_view window_label, std::string_view webview_label, const OriginClass& origin);

// The check dispatch consults (authorization_seam.h), made of Authorize over
// `table`: each request's URL is classified by `classifier`; a request no entry
// allows gets no grants, and dispatch enforces the refusal where
// IsCheckEnforced says so.
Authorization TableAuthorization(std::shared_ptr<const PermissionTable> table, OriginClassifier classifier);

}  // namespace orvane::bridge
