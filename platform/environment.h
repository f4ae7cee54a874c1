#pragma once
// Setting a variable of the process's environment, where the libraries the
// process loads later (the web view engine's loader) read it.

#include <string>

namespace orvane::platform {

// Sets `name` to `value` (UTF-8), replacing any value it had.
void SetEnvironmentValue(const std::string& name, const std::string& value);

}  // namespace orvane::platform
