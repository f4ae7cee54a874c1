#pragma once
// UTF-8 <-> UTF-16 for the ground's Windows files: the core holds text as UTF-8,
// the wide Windows functions (WinHTTP, the environment block) take and give UTF-16.

#include <string>
#include <string_view>

namespace orvane::utf16 {

// The UTF-16 form of UTF-8 `text`; bytes that are not well-formed UTF-8 become U+FFFD.
std::wstring FromUtf8(std::string_view text);

// The UTF-8 form of UTF-16 `text`; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);

}  // namespace orvane::utf16
