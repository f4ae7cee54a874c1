#include "platform/shell_execute.h"

#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <utility>

#include "platform/command_line_win.h"
#include "platform/shell_call_win.h"
#include "platform/windows_error_win.h"
#include "support/os_error.h"
#include "support/utf16_win.h"

namespace orvane::platform {
namespace {

// The error numbers a caller of SpawnDetached tells apart, from Windows' codes.
int ErrorNumberOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_BAD_EXE_FORMAT:
      return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EINVAL;
  }
}

}  // namespace

int SpawnDetached(const std::vector<std::string>& argv, ChildEnded ended) {
  if (argv.empty() || HoldsNul(argv)) return EINVAL;
  std::wstring line = CommandLineOf(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No application name: Windows takes the program from the command line and
  // searches the program path when it names no folder. No handle is inherited;
  // the program runs in a process group of its own, without our console.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                        &startup, &process)) {
    return ErrorNumberOf(::GetLastError());
  }
  ::CloseHandle(process.hThread);
  // Handed over while our handle still holds the number, so it names this child.
  WatchChild(static_cast<int>(process.dwProcessId), std::move(ended));
  ::CloseHandle(process.hProcess);
  return 0;
}

// ShellExecuteW with no owner window, the verb "open", no working folder and
// SW_SHOW. Windows then reads `parameters` by its own command-line rules.
Status ShellExecuteOpen(const std::string& file, const std::string& parameters) {
  ShellApartment apartment;
  const std::wstring wide_file = utf16::FromUtf8(file);
  const std::wstring wide_parameters = utf16::FromUtf8(parameters);
  HINSTANCE result =
      ::ShellExecuteW(nullptr, L"open", wide_file.c_str(), wide_parameters.c_str(), nullptr, SW_SHOW);
  // Values up to 32 are errors; the thread's last error holds the reason.
  if (reinterpret_cast<INT_PTR>(result) <= 32) {
    DWORD code = ::GetLastError();
    return Error(WindowsErrorText(code != 0 ? code : ERROR_FILE_NOT_FOUND));
  }
  return Ok();
}

}  // namespace orvane::platform
