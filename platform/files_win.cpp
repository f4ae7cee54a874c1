/*
 * Creates folders and files under names that must still be free, reporting failures as Windows
 * error numbers in the system category. IsAlreadyExists relies on that category, which LastError
 * attaches to the codes.
 */
#include "platform/files.h"

#include <windows.h>

#include <climits>

#include "platform/user_only_win.h"
#include "support/utf16_win.h"

namespace orvane::platform {
namespace {

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

}  // namespace

std::error_code CreateNewDirectory(const std::string& path) {
  UserOnlySecurity security(/*folder=*/true);
  if (!::CreateDirectoryW(utf16::FromUtf8(path).c_str(), security.attributes())) return LastError();
  return {};
}

bool IsAlreadyExists(const std::error_code& code) {
  // CreateDirectoryW reports a taken name as ERROR_ALREADY_EXISTS, CreateFileW with CREATE_NEW as
  // ERROR_FILE_EXISTS.
  return code.category() == std::system_category() &&
         (code.value() == ERROR_ALREADY_EXISTS || code.value() == ERROR_FILE_EXISTS);
}

// Windows has no execute bit: a kProgram file runs by its name's extension.
std::error_code WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, FileKind) {
  const std::wstring name = utf16::FromUtf8(path);
  // CREATE_NEW: never write through a name someone else placed.
  HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  std::error_code error;
  while (!bytes.empty()) {
    // WriteFile takes its length as a DWORD, so large content goes out in pieces: 3 GiB needs at
    // least two.
    const DWORD chunk = bytes.size() > INT_MAX ? INT_MAX : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      error = LastError();
      break;
    }
    bytes = bytes.subspan(written);
  }
  // An earlier write error is kept over a close error. Closing comes before the deletion, because
  // the handle was opened without sharing and would block it.
  if (!::CloseHandle(file) && !error) error = LastError();
  if (error) ::DeleteFileW(name.c_str());
  return error;
}

}  // namespace orvane::platform
