#pragma once
// Percent-decoding as the URL standard defines it: "%XY" with two hex digits
// becomes the byte 0xXY; a "%" not followed by two hex digits stays as it is.

#include <string>
#include <string_view>

namespace orvane::url {

// Returns the decoded bytes (which need not be UTF-8).
std::string PercentDecode(std::string_view input);

// Decodes, then reads the bytes as UTF-8 with every invalid sequence
// replaced by U+FFFD, so the result is always well-formed UTF-8.
std::string PercentDecodeToUtf8(std::string_view input);

}  // namespace orvane::url
