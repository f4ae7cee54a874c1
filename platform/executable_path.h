#pragma once
// Where the running program file is.

#include <string>

#include "support/result.h"

namespace orvane::platform {

// The absolute path of the running executable. Fails with the operating
// system's error text ("No such file or directory (os error 2)").
Result<std::string> ExecutablePath();

}  // namespace orvane::platform
