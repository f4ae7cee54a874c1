#pragma once
// The process's current directory.

#include <string>

#include "support/result.h"

namespace orvane::platform {

// The current directory in this machine's own form. Fails with the operating
// system's error text ("No such file or directory (os error 2)" when it has
// been removed).
Result<std::string> CurrentDirectory();

}  // namespace orvane::platform
