#include "tests/testing/environment.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>

namespace orvane::testing {

// Both copies: the C runtime's, which getenv reads (an empty value removes the
// variable), and the process's own, which the Windows functions read (a null
// value removes it). The names and values the tests set are ASCII.
void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
  ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

const std::string& SystemTempFolder() {
  static const std::string folder = std::filesystem::temp_directory_path().generic_string();
  return folder;
}

}  // namespace orvane::testing
