#pragma once
// Small UTF-8 helpers shared by the URL code and the decoders: stepping
// through code points, appending code points, and repairing invalid text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `pos` and advances `pos` past it. An invalid or
// truncated sequence yields U+FFFD and advances by the length of its maximal
// valid prefix (at least one byte), as the WHATWG UTF-8 decoder does.
char32_t Next(std::string_view text, size_t& pos);

// Appends the UTF-8 form of `cp` (which must be a Unicode scalar value).
void Append(std::string& out, char32_t cp);

// True when `text` is well-formed UTF-8 (no surrogates, no overlongs).
bool IsValid(std::string_view text);

// Returns `text` with every invalid sequence replaced by U+FFFD.
std::string Repair(std::string_view text);

}  // namespace orvane::utf8
