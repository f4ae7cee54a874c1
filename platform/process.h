#pragma once
// The running process: its executable, and starting it again.

#include <optional>
#include <string>
#include <vector>

#include "support/result.h"

namespace orvane::platform {

// Full path of the running executable.
Result<std::string> ExecutablePath();

// Starts the running executable again with `args` (without the program name), as
// a new process that does not depend on this one.
Status Relaunch(const std::vector<std::string>& args);

}  // namespace orvane::platform
