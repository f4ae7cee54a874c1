#pragma once
// Every command module pages can call (the application's plugins, the built-in
// command families, the channel-data family), in one place. The caller gives
// the order once; modules are listed in that order whatever the order they are
// added in. The order decides which page scripts come first and is the order
// a page's internals list the modules in.
//
// Filled on the main thread during start-up, read-only afterwards.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_module.h"
#include "support/result.h"

namespace orvane::bridge {

class CommandRegistry {
 public:
  CommandRegistry() = default;
  // `order`: the names of the modules that may join, in the order they are
  // listed. A name given twice is an error.
  static Result<CommandRegistry> WithOrder(std::vector<std::string> order);

  // Adds a module. Fails for a name the order does not hold or one already added.
  Status Add(CommandModule module);

  // The module called `name`, or null.
  const CommandModule* Find(std::string_view name) const;
  // Every module added, in the given order.
  std::vector<const CommandModule*> InOrder() const;

 private:
  std::vector<std::string> order_;
  std::vector<std::optional<CommandModule>> slots_;  // one per name of order_
};

}  // namespace orvane::bridge
