#include "tests/testing/environment.h"

#include <cstdlib>

namespace orvane::testing {

void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

const std::string& SystemTempFolder() {
  static const std::string folder = "/tmp";
  return folder;
}

}  // namespace orvane::testing
