#include "tests/testing/environment.h"

#include <cstdlib>

namespace orvane::testing {

// The C runtime's copy of the environment, which getenv reads; an empty value
// removes the variable.
void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace orvane::testing
