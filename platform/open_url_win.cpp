#include "platform/open_url.h"

#include <windows.h>
#include <shellapi.h>

#include <utility>

#include "platform/shell_call_win.h"
#include "platform/windows_error_win.h"
#include "support/utf16_win.h"

namespace orvane::platform {
namespace {

bool IsDirectory(const std::wstring& path) {
  // GetFileAttributesW follows a symbolic link to what it names.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// One ShellExecuteExW call: no owner window, no working folder, SW_SHOWNORMAL.
// The shell hands back the process it started for the address, if it started
// one (not when it passed the address to a program already running), and the
// child watch holds it until it ends: a handler counts as running until then,
// so the bound on running openers holds here as it does on Linux. Without a
// process nothing of ours is left running, and `ended` runs at once.
Status Execute(const wchar_t* verb, const std::wstring& file, const std::wstring* parameters, const wchar_t* klass,
               ChildEnded ended) {
  ShellApartment apartment;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.lpParameters = parameters != nullptr ? parameters->c_str() : nullptr;
  info.nShow = SW_SHOWNORMAL;
  info.lpClass = klass;
  if (!::ShellExecuteExW(&info)) return Error(WindowsErrorText(::GetLastError()));
  if (info.hProcess != nullptr) {
    // Handed over while our handle still holds the number, so it names this process.
    WatchChild(static_cast<int>(::GetProcessId(info.hProcess)), std::move(ended));
    ::CloseHandle(info.hProcess);
  } else if (ended) {
    ended();
  }
  return Ok();
}

}  // namespace

// An existing folder opens in the file manager ("explore", class "folder");
// anything else with the default verb of its kind (the browser for http and
// https, the mail program for mailto:, ...).
Status OpenWithDefaultHandler(const std::string& address, ChildEnded ended) {
  const std::wstring file = utf16::FromUtf8(address);
  if (IsDirectory(file)) return Execute(L"explore", file, nullptr, L"folder", std::move(ended));
  return Execute(nullptr, file, nullptr, nullptr, std::move(ended));
}

// The program name goes to the shell as it is (the shell finds "firefox" and
// the like through the App Paths registry); the address is the whole parameter
// text, unchanged.
Status OpenWithProgram(const std::string& program, const std::string& address, ChildEnded ended) {
  const std::wstring parameters = utf16::FromUtf8(address);
  return Execute(nullptr, utf16::FromUtf8(program), &parameters, nullptr, std::move(ended));
}

}  // namespace orvane::platform
