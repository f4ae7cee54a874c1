/*
 * Loads the engine's loader library, finds its version function by name and turns the answer into
 * either a version text or an error that names the step that failed.
 */
#include "engine/win/webview2_loader_win.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "platform/windows_error_win.h"
#include "support/utf16_win.h"

namespace orvane::engine::win {
namespace {

// STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* versionInfo)
using GetVersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

// Eight padded hex digits, so E_FAIL reads 0x80004005; with the prefix and the terminator that
// takes 11 of the 16 characters.
std::string HresultText(HRESULT hr) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(hr));
  return hex;
}

}  // namespace

Result<std::string> AvailableEngineVersion() {
  HMODULE loader = ::LoadLibraryW(kLoaderLibrary);
  if (loader == nullptr) {
    return Error("cannot load " + utf16::ToUtf8(kLoaderLibrary) + ": " + platform::WindowsErrorText(::GetLastError()));
  }
  auto get_version = reinterpret_cast<GetVersionFunction>(
      reinterpret_cast<void*>(::GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  if (get_version == nullptr) {
    // Read before FreeLibrary, which may overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    ::FreeLibrary(loader);
    return Error("the engine loader has no version query: " + platform::WindowsErrorText(error));
  }
  LPWSTR version = nullptr;
  const HRESULT hr = get_version(nullptr, &version);
  // Copied before the loader's buffer is freed; a null pointer becomes an empty text.
  std::string text = version != nullptr ? utf16::ToUtf8(version) : std::string();
  ::CoTaskMemFree(version);
  // The loader stays loaded: the engine environment is created through it later.
  if (FAILED(hr)) return Error("no engine found (" + HresultText(hr) + ")");
  // A successful call that names no version counts as no engine.
  if (text.empty()) return Error("no engine found");
  return text;
}

}  // namespace orvane::engine::win
