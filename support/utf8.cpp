/*
 * Decodes and encodes UTF-8 one code point at a time. Next does all multi-byte decoding: IsValid
 * and Repair call it until the position reaches the end of the text, and Repair passes each result
 * to Append. Malformed input cannot stall these loops, because Next moves forward by at least one
 * byte.
 */
#include "support/utf8.h"

namespace orvane::utf8 {

char32_t Next(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t needed = 0;
  char32_t cp = 0;
  // Bounds for the next continuation byte. The lead byte narrows them for the first one only: E0
  // and F0 raise the lower bound against overlong forms, ED lowers the upper one against
  // surrogates, F4 against values beyond U+10FFFF.
  unsigned char lower = 0x80, upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    needed = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    needed = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  } else {
    ++pos;
    return kReplacement;
  }
  size_t i = pos + 1;
  for (size_t k = 0; k < needed; ++k, ++i) {
    if (i >= text.size() || byte(i) < lower || byte(i) > upper) {
      // The byte that does not fit is not consumed, as it may start the next character: E2 82 41
      // gives one U+FFFD, then "A".
      pos = i;
      return kReplacement;
    }
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  pos = i;
  return cp;
}

void Append(std::string& out, char32_t cp) {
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

bool IsValid(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const size_t start = pos;
    if (Next(text, pos) == kReplacement) {
      // A genuine U+FFFD is three bytes EF BF BD; anything else was invalid.
      if (text.substr(start, pos - start) != "\xEF\xBF\xBD") return false;
    }
  }
  return true;
}

std::string Repair(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) Append(out, Next(text, pos));
  return out;
}

}  // namespace orvane::utf8
