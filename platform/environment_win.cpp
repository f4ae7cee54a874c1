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

// The process's environment block, which SetEnvironmentValue and the parent
// process wrote in UTF-16 (the C runtime's narrow copy holds ANSI text).
std::optional<std::string> EnvironmentValue(const std::string& name) {
  const std::wstring wide_name = utf16::FromUtf8(name);
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (size == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small a buffer: `size` counts the terminating NUL; the value may grow
    // again before the next call, so ask until it fits.
    if (size >= value.size()) {
      value.resize(size);
      continue;
    }
    value.resize(size);
    return utf16::ToUtf8(value);
  }
}

}  // namespace orvane::platform
