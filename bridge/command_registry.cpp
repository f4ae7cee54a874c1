/*
 * Holds command modules in slots parallel to a list of names fixed up front by WithOrder. Add
 * finds a module's slot from its name's position in that list, and Find and InOrder walk the
 * slots, skipping the empty ones. A default-constructed registry has no names, so its Add refuses
 * every module.
 */
#include "bridge/command_registry.h"

#include <algorithm>

namespace orvane::bridge {

Result<CommandRegistry> CommandRegistry::WithOrder(std::vector<std::string> order) {
  for (auto it = order.begin(); it != order.end(); ++it) {
    // Searches only the names before `it`, so the second of two equal names is the one that fails.
    if (std::find(order.begin(), it, *it) != it) return Error("command module " + *it + " is listed twice");
  }
  CommandRegistry registry;
  registry.slots_.resize(order.size());
  registry.order_ = std::move(order);
  return registry;
}

Status CommandRegistry::Add(CommandModule module) {
  auto it = std::find(order_.begin(), order_.end(), module.name);
  if (it == order_.end()) return Error("command module " + module.name + " has no place in the module order");
  // order_ and slots_ share indexes: the third name owns slots_[2].
  std::optional<CommandModule>& slot = slots_[static_cast<std::size_t>(it - order_.begin())];
  if (slot) return Error("command module " + module.name + " is already registered");
  slot = std::move(module);
  return Ok();
}

const CommandModule* CommandRegistry::Find(std::string_view name) const {
  for (const auto& slot : slots_) {
    if (slot && slot->name == name) return &*slot;
  }
  return nullptr;
}

std::vector<const CommandModule*> CommandRegistry::InOrder() const {
  std::vector<const CommandModule*> out;
  for (const auto& slot : slots_) {
    if (slot) out.push_back(&*slot);
  }
  return out;
}

}  // namespace orvane::bridge
