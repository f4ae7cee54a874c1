/*
 * Looks up scope values by id or plugin name; the pointers returned refer to entries inside the
 * store's maps, not copies.
 */
#include "bridge/authorization/scope_store.h"

namespace orvane::bridge {

const ScopeValues* ScopeStore::CommandScope(std::uint64_t id) const {
  auto it = command_.find(id);
  return it == command_.end() ? nullptr : &it->second;
}

const ScopeValues* ScopeStore::GlobalScope(std::string_view plugin) const {
  auto it = global_.find(plugin);
  return it == global_.end() ? nullptr : &it->second;
}

}  // namespace orvane::bridge
