#pragma once
// Starting the running program again.

#include <optional>
#include <string>
#include <vector>

#include "platform/executable_path.h"
#include "support/result.h"

namespace orvane::platform {

// Starts the running executable again with `args` (without the program name), as
// a new process that does not depend on this one.
Status Relaunch(const std::vector<std::string>& args);

}  // namespace orvane::platform
