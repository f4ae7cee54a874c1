#pragma once
// The percent-encode sets of the URL standard and UTF-8 percent-encoding.

#include <string>
#include <string_view>

namespace orvane::url {

enum class EncodeSet {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
  kFormUrlencoded,
};

// True when the byte `b` (an ASCII code point, or any byte >= 0x80 of a
// multi-byte sequence) must be percent-encoded in `set`.
bool InEncodeSet(unsigned char b, EncodeSet set);

// Appends `input` (UTF-8) to `out`, percent-encoding every byte in `set`.
// Bytes >= 0x80 are always encoded, which is the UTF-8 percent-encoding of
// their code points.
void AppendPercentEncoded(std::string& out, std::string_view input, EncodeSet set);
std::string PercentEncode(std::string_view input, EncodeSet set);

// Appends "%XY" for `b`, upper-case hex.
void AppendPercentByte(std::string& out, unsigned char b);

}  // namespace orvane::url
