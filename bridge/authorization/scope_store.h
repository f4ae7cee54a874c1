#pragma once
// Scope values of the permission data: JSON values stored by scope id (the
// scope of one permission) and by plugin name (global scope values of every
// command of a plugin; application commands use kAppScopeKey). The
// authorization check never reads them; commands that read scopes convert them
// to their own scope type on demand (see Grants in bridge/authorization/authorization.h).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::bridge {

// The global-scope key of the application's own commands.
inline constexpr char kAppScopeKey[] = "__app-acl__";

struct ScopeValues {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

class ScopeStore {
 public:
  void SetCommandScope(std::uint64_t id, ScopeValues values) { command_[id] = std::move(values); }
  void SetGlobalScope(std::string plugin, ScopeValues values) { global_[std::move(plugin)] = std::move(values); }

  // nullptr when nothing is stored under the id or plugin.
  const ScopeValues* CommandScope(std::uint64_t id) const;
  const ScopeValues* GlobalScope(std::string_view plugin) const;

  bool empty() const { return command_.empty() && global_.empty(); }
  std::size_t command_scope_count() const { return command_.size(); }
  std::size_t global_scope_count() const { return global_.size(); }

 private:
  std::map<std::uint64_t, ScopeValues> command_;
  std::map<std::string, ScopeValues, std::less<>> global_;
};

}  // namespace orvane::bridge
