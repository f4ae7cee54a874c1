#include "platform/environment.h"

#include <windows.h>

#include <cstdlib>

#include "platform/wide_text_win.h"

namespace orvane::platform {

// Both copies: the process's own block (what CreateProcessW passes on) and the
// C runtime's (what getenv reads).
void SetEnvironmentValue(const std::string& name, const std::string& value) {
  ::SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  ::_putenv_s(name.c_str(), value.c_str());
}

}  // namespace orvane::platform
