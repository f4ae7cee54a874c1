/*
 * Keeps the built-in families in slots that run parallel to kBuiltinFamilyOrder, with one separate
 * slot for the channel-data family. Add picks the slot by name, so Find and InOrder meet the
 * families in the fixed order without sorting. Both return pointers into this object, so it must
 * outlive their use.
 */
#include "bridge/command_families.h"

#include "bridge/command_name.h"

namespace orvane::bridge {

Status CommandFamilies::Add(bridge::CommandModule family) {
  for (std::size_t i = 0; i < kBuiltinFamilyOrder.size(); ++i) {
    if (kBuiltinFamilyOrder[i] != family.name) continue;
    if (builtin_[i]) return Error("command family " + family.name + " is already registered");
    builtin_[i] = std::move(family);
    return Ok();
  }
  return Error("unknown built-in command family " + family.name);
}

Status CommandFamilies::SetChannelFamily(bridge::CommandModule family) {
  if (family.name != kChannelPluginName) return Error("the channel-data family must be named " +
                                                      std::string(kChannelPluginName));
  // Assigns without checking for an earlier family, so a second call replaces the first, unlike
  // Add.
  channel_ = std::move(family);
  return Ok();
}

const bridge::CommandModule* CommandFamilies::Find(std::string_view name) const {
  for (const auto& family : builtin_) {
    if (family && family->name == name) return &*family;
  }
  if (channel_ && channel_->name == name) return &*channel_;
  return nullptr;
}

std::vector<const bridge::CommandModule*> CommandFamilies::InOrder() const {
  std::vector<const bridge::CommandModule*> out;
  for (const auto& family : builtin_) {
    if (family) out.push_back(&*family);
  }
  if (channel_) out.push_back(&*channel_);
  return out;
}

}  // namespace orvane::bridge
