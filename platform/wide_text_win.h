#pragma once
// UTF-8 <-> UTF-16 at the Windows seam: the core holds text and paths as UTF-8,
// Windows' wide functions take and give UTF-16. Only the *_win.cpp files use this.

#include <string>
#include <string_view>

namespace orvane::platform {

// The UTF-16 form of UTF-8 `text`. Bytes that are not well-formed UTF-8 become
// U+FFFD, as Windows' own conversion makes them.
std::wstring Wide(std::string_view text);

// The UTF-8 form of UTF-16 `text`. A lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

// Windows' text for the error `code` (a GetLastError() value) followed by its
// number, as OsErrorText writes it ("The system cannot find the file specified.
// (os error 2)").
std::string WindowsErrorText(unsigned long code);

}  // namespace orvane::platform
