/*
 * Turns arbitrary bytes into valid UTF-8 text. ToValidLossy returns valid input as it is and
 * otherwise passes code points from NextCodePoint to AppendCodePoint. A bad sequence costs one
 * byte at a time, so E2 82 41 becomes two U+FFFD and "A".
 */
#include "support/utf8_text.h"

namespace orvane::utf8 {

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  // The smallest value that needs this length. C0 80 would decode to 0, which is below 0x80 and so
  // refused as overlong.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  else { ++i; return kReplacementCharacter; }
  // Since i is below text.size(), the subtraction cannot wrap, and the loop below may read all len
  // bytes.
  if (len > text.size() - i) { ++i; return kReplacementCharacter; }
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) { ++i; return kReplacementCharacter; }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacementCharacter;
  }
  i += len;
  return cp;
}

void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// IsValid is defined once, in support/utf8.cpp, which declares it identically.

std::string ToValidLossy(std::string_view text) {
  if (IsValid(text)) return std::string(text);
  std::string out;
  // Only a starting size: each replaced byte grows to three, so the string may still reallocate.
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) AppendCodePoint(out, NextCodePoint(text, i));
  return out;
}

}  // namespace orvane::utf8
