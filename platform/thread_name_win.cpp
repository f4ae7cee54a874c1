/*
 * Names the calling thread through a system function found at run time, and does nothing where
 * that function is missing.
 */
#include "platform/thread_name.h"

#include <windows.h>

#include "support/utf16_win.h"

namespace orvane::platform {

void NameCurrentThread(std::string_view name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Looked up once, on the first call; later calls reuse the result, null included.
  static const SetDescription set = [] {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<SetDescription>(
                        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")))
                  : nullptr;
  }();
  if (set != nullptr) set(::GetCurrentThread(), utf16::FromUtf8(name).c_str());
}

}  // namespace orvane::platform
