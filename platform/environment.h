#pragma once
// The process environment: the variables the program sets for the engine it
// starts (the fixed engine folder) and the ones it reads (the system folder),
// as UTF-8 text on every system.

#include <optional>
#include <string>

namespace orvane::platform {

// Sets `name` to `value` in this process's environment, which the processes
// it starts inherit.
void SetEnvironmentValue(const std::string& name, const std::string& value);

// The value of `name` in this process's environment as UTF-8, or nothing when
// it is not set. Windows reads the wide environment, so a value outside the
// ANSI code page arrives whole.
std::optional<std::string> EnvironmentValue(const std::string& name);

}  // namespace orvane::platform
