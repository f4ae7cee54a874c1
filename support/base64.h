#pragma once
// Base64 of RFC 4648 with the standard alphabet and required `=` padding.
//
// The decoder is strict and canonical: every byte must belong to the alphabet,
// padding must complete the last group of four, and the unused low bits of the
// last symbol must be zero. Its failures are texts that reach callers unchanged:
//   "Invalid symbol <byte>, offset <position>."       a byte outside the alphabet,
//                                                     or a misplaced `=`
//   "Invalid input length: <length>"                  a lone symbol in the last group
//   "Invalid last symbol <byte>, offset <position>."  non-zero unused bits
//   "Invalid padding"                                 missing or incomplete padding
// Bytes are given by decimal value, positions counted from 0.
//
// Order of the checks: when the length leaves one byte over a whole number of
// groups and that last byte is neither in the alphabet nor `=` (typically a
// trailing newline), it is reported first. Otherwise every group but the last
// is decoded from left to right, where `=` counts as a byte outside the
// alphabet, and then the last group (the final one to four bytes) is checked:
// `=` among its first two bytes or followed by a symbol is misplaced, then its
// length, its padding and its last symbol.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace orvane::base64 {

// Padded standard base64 of `bytes`.
std::string Encode(std::span<const std::uint8_t> bytes);
std::string Encode(std::string_view bytes);

// Decodes `text`; the empty text decodes to no bytes.
Result<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace orvane::base64
