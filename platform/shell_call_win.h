#pragma once
// What the Windows files that call the shell share: the calling thread is a
// single-threaded COM apartment for the length of the call (the shell's
// handlers may be COM objects), and joined back out afterwards.

#include <windows.h>
#include <objbase.h>

namespace orvane::platform {

class ShellApartment {
 public:
  ShellApartment() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // S_FALSE: already an apartment of this kind, still to be balanced. A thread
    // that is already another kind of apartment is left as it is.
    joined_ = hr == S_OK || hr == S_FALSE;
  }
  ~ShellApartment() {
    if (joined_) ::CoUninitialize();
  }
  ShellApartment(const ShellApartment&) = delete;
  ShellApartment& operator=(const ShellApartment&) = delete;

 private:
  bool joined_ = false;
};

}  // namespace orvane::platform
