/*
 * Starts the running executable again with the given arguments and returns without waiting for it.
 * Failures come back as Windows' error text.
 */
#include "platform/process.h"

#include <windows.h>

#include "platform/command_line_win.h"
#include "platform/windows_error_win.h"
#include "support/utf16_win.h"

namespace orvane::platform {

Status Relaunch(const std::vector<std::string>& args) {
  ORVANE_ASSIGN_OR_RETURN(std::string exe, ExecutablePath());
  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(exe);
  argv.insert(argv.end(), args.begin(), args.end());
  // A NUL would end the command line early and drop the arguments after it, so it is refused
  // before anything starts.
  if (HoldsNul(argv)) return Error(WindowsErrorText(ERROR_INVALID_PARAMETER));
  const std::wstring program = utf16::FromUtf8(exe);
  // Not const, because CreateProcessW may write into the command-line buffer. The program path is
  // passed separately, so no search path is consulted.
  std::wstring line = CommandLineOf(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // A process of its own: no inherited handles, its own process group, no console of ours.
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                        &startup, &process)) {
    return Error(WindowsErrorText(::GetLastError()));
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return Ok();
}

}  // namespace orvane::platform
