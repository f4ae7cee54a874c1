#pragma once
// UTF-8 decoding shared by the places that must turn arbitrary bytes into text.

#include <string>
#include <string_view>

namespace orvane::utf8 {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 sequence at text[i] and advances i past it. An invalid
// sequence (bad lead or continuation byte, overlong form, surrogate, beyond
// U+10FFFF, cut short) yields U+FFFD and advances i by one byte.
// REQUIRES: i < text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// Appends the UTF-8 form of a code point (which must be a Unicode scalar value).
void AppendCodePoint(std::string& out, char32_t cp);

// True when `text` is well-formed UTF-8 (defined in support/utf8.cpp).
bool IsValid(std::string_view text);

// `text` with every invalid byte replaced by U+FFFD; valid text comes back unchanged.
std::string ToValidLossy(std::string_view text);

}  // namespace orvane::utf8
