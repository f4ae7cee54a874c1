#include "platform/current_dir.h"

#include <windows.h>

#include "platform/windows_error_win.h"
#include "support/utf16_win.h"

namespace orvane::platform {

Result<std::string> CurrentDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return Error(WindowsErrorText(::GetLastError()));
    if (length < buffer.size()) {
      buffer.resize(length);
      return utf16::ToUtf8(buffer);
    }
    buffer.resize(length);  // the size it needs, the terminating NUL included
  }
}

}  // namespace orvane::platform
