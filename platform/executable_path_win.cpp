#include "platform/executable_path.h"

#include <windows.h>

#include "platform/windows_error_win.h"
#include "support/utf16_win.h"

namespace orvane::platform {
namespace {

// The longest path Windows has (UTF-16 units, long paths included).
constexpr std::size_t kLongestPath = 32768;

}  // namespace

Result<std::string> ExecutablePath() {
  // Long paths can exceed MAX_PATH; the buffer grows until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  while (path.size() <= kLongestPath) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return Error(WindowsErrorText(::GetLastError()));
    if (length < path.size()) {
      path.resize(length);
      return utf16::ToUtf8(path);
    }
    path.resize(path.size() * 2);
  }
  return Error(WindowsErrorText(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace orvane::platform
