/*
 * Turns "%XY" escapes back into bytes in one pass and, on request, mends the result into UTF-8.
 * Mending waits until everything is decoded, because one character may span several escapes.
 */
#include "support/percent_decode.h"

#include "support/utf8.h"

namespace orvane::url {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentDecode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    if (c == '%' && i + 2 < input.size()) {
      const int hi = HexValue(input[i + 1]);
      const int lo = HexValue(input[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // The loop's own step passes the third character. Decoded bytes are not read again:
        // "%2541" gives "%41".
        i += 2;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string PercentDecodeToUtf8(std::string_view input) {
  std::string bytes = PercentDecode(input);
  if (utf8::IsValid(bytes)) return bytes;
  return utf8::Repair(bytes);
}

}  // namespace orvane::url
