#include "platform/atomic_file.h"

#include <windows.h>

#include <climits>

#include "platform/random.h"
#include "platform/user_only_win.h"
#include "support/utf16_win.h"

namespace orvane::platform {
namespace {

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// Names drawn for the temporary file before giving up: each carries 32 random
// bits, so a run of taken names means something other than chance.
constexpr int kNameAttempts = 16;

// A name beside `path` that nobody uses yet, opened for writing (CREATE_NEW: a
// name someone else placed is never written through), for this user alone.
HANDLE CreateTemporaryBeside(const std::wstring& path, std::wstring& name) {
  UserOnlySecurity security(/*folder=*/false);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = path + L".tmp-" + std::to_wstring(RandomU32());
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

std::error_code WriteAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk = content.size() > INT_MAX ? INT_MAX : static_cast<DWORD>(content.size());
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), chunk, &written, nullptr)) return LastError();
    content.remove_prefix(written);
  }
  return {};
}

}  // namespace

std::error_code ReplaceFileAtomically(const std::string& path, std::string_view content) {
  const std::wstring target = utf16::FromUtf8(path);
  std::wstring name;
  HANDLE file = CreateTemporaryBeside(target, name);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  std::error_code error = WriteAll(file, content);
  if (!error && !::FlushFileBuffers(file)) error = LastError();
  if (!::CloseHandle(file) && !error) error = LastError();
  // MoveFileExW replaces the target in one step on the same volume; the write
  // through waits until the rename itself is on the disk.
  if (!error && !::MoveFileExW(name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = LastError();
  }
  if (error) ::DeleteFileW(name.c_str());
  return error;
}

}  // namespace orvane::platform
