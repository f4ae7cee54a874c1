#include "platform/temp_dir.h"

#include <windows.h>

#include "support/utf16_win.h"

namespace orvane::platform {

// GetTempPathW (TMP, then TEMP, then USERPROFILE, then the Windows folder),
// without its trailing separator, as the other systems' folder is given; a
// drive's root keeps it ("C:\").
std::string TempDirectory() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length > buffer.size()) {
    buffer.resize(length);
    length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length > buffer.size()) return "C:\\Windows\\Temp";
  buffer.resize(length);
  if (buffer.size() > 3 && (buffer.back() == L'\\' || buffer.back() == L'/')) buffer.pop_back();
  return utf16::ToUtf8(buffer);
}

}  // namespace orvane::platform
