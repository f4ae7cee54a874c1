#pragma once
// The built-in command families and the channel-data family. Each family is a
// plugin record (name, optional page script, command handler); families are
// kept in the fixed order path, event, window, webview, app, resources, image,
// menu whatever the order they are added in, and the channel-data family
// `__BRIDGE_CHANNEL__` comes after them. There is no tray family.
//
// Filled on the main thread during start-up, read-only afterwards.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "bridge/command_module.h"
#include "support/result.h"

namespace orvane::bridge {

inline constexpr std::array<std::string_view, 8> kBuiltinFamilyOrder = {
    "path", "event", "window", "webview", "app", "resources", "image", "menu"};

class CommandFamilies {
 public:
  // Adds a built-in family. Fails for a name outside kBuiltinFamilyOrder or one
  // already added.
  Status Add(bridge::CommandModule family);
  // Sets the channel-data family; its name must be `__BRIDGE_CHANNEL__`.
  Status SetChannelFamily(bridge::CommandModule family);

  // The family called `name`, or null.
  const bridge::CommandModule* Find(std::string_view name) const;
  // Every family in registration order: the built-in ones, then the channel family.
  std::vector<const bridge::CommandModule*> InOrder() const;

 private:
  std::array<std::optional<bridge::CommandModule>, kBuiltinFamilyOrder.size()> builtin_;
  std::optional<bridge::CommandModule> channel_;
};

}  // namespace orvane::bridge
