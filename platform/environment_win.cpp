#include "platform/environment.h"

#include <windows.h>

#include <stdlib.h>

#include "support/utf16_win.h"

namespace orvane::platform {

// The process's environment block, which the engine's loader reads
// (GetEnvironmentVariableW), and the C runtime's copy, which getenv reads.
void SetEnvironmentValue(const std::string& name, const std::string& value) {
  const std::wstring wide_name = utf16::FromUtf8(name);
  const std::wstring wide_value = utf16::FromUtf8(value);
  ::SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str());
  ::_wputenv_s(wide_name.c_str(), wide_value.c_str());
}

}  // namespace orvane::platform
