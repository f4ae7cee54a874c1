#pragma once
// Windows' error texts for the platform floor's Windows files (UTF-8 <-> UTF-16
// at the Windows seam is support/utf16_win.h). Only the *_win.cpp files use this.

#include <string>

namespace orvane::platform {

// Windows' text for the error `code` (a GetLastError() value) followed by its
// number, as os_error::Text writes it ("The system cannot find the file specified.
// (os error 2)").
std::string WindowsErrorText(unsigned long code);

}  // namespace orvane::platform
