#pragma once
// UTF-8 well-formedness.

#include <string_view>

namespace orvane {

// True when `bytes` is well-formed UTF-8: no stray continuation bytes, no
// truncated or overlong sequences, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

}  // namespace orvane
