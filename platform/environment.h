#pragma once
// The process environment, for the variables the program sets for the engine
// it starts (the fixed engine folder).

#include <string>

namespace orvane::platform {

// Sets `name` to `value` in this process's environment, which the processes
// it starts inherit.
void SetEnvironmentValue(const std::string& name, const std::string& value);

}  // namespace orvane::platform
