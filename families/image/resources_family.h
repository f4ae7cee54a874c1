#pragma once
// The `resources` command family: `close` (rid) releases an object a page
// holds, looked up in the calling web view's table, then its window's, then
// the application's; replies null, or the bad-id text when none holds it.

#include <memory>
#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "host/resource_table.h"

namespace orvane::families {

// The command names the family answers.
const std::vector<std::string>& ResourcesCommands();

bridge::CommandModule ResourcesFamily(const std::shared_ptr<host::ResourceTables>& tables);

}  // namespace orvane::families
