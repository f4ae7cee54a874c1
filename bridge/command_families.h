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

#include "app/plugin.h"
#include "support/result.h"

namespace orvane::bridge {

inline constexpr std::array<std::string_view, 8> kBuiltinFamilyOrder = {
    "path", "event", "window", "webview", "app", "resources", "image", "menu"};

class CommandFamilies {
 public:
  // Adds a built-in family. Fails for a name outside kBuiltinFamilyOrder or one
  // already added.
  Status Add(app::Plugin family);
  // Sets the channel-data family; its name must be `__BRIDGE_CHANNEL__`.
  Status SetChannelFamily(app::Plugin family);

  // The family called `name`, or null.
  const app::Plugin* Find(std::string_view name) const;
  // Every family in registration order: the built-in ones, then the channel family.
  std::vector<const app::Plugin*> InOrder() const;

 private:
  std::array<std::optional<app::Plugin>, kBuiltinFamilyOrder.size()> builtin_;
  std::optional<app::Plugin> channel_;
};

}  // namespace orvane::bridge
