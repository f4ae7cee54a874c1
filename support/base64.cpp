/*
 * Turns bytes into padded base64 text and back. Encode packs three bytes into a 24-bit number and
 * cuts it into four 6-bit indexes into the alphabet; Decode goes the other way through a table
 * built from the same alphabet at compile time. Decode reads all groups but the last in a plain
 * loop and leaves the last one, which alone may carry padding, to a second pass with its own
 * checks.
 */
#include "support/base64.h"

#include <array>
#include <cstddef>

namespace orvane::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

// Maps a byte to its 6-bit number, or to kInvalid. `=` is outside the alphabet and so maps to
// kInvalid too, which is why Decode compares with kPad before it looks here.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

Error InvalidSymbol(std::size_t offset, unsigned char byte) {
  return Error("Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

Error InvalidLastSymbol(std::size_t offset, unsigned char byte) {
  return Error("Invalid last symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

unsigned char At(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Four characters for each started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // The 8 bits fill one symbol and the top two bits of the next: 0x4D becomes "TQ==".
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kPad;
  }
  return out;
}

std::string Encode(std::string_view bytes) {
  return Encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Result<std::vector<std::uint8_t>> Decode(std::string_view text) {
  const std::size_t length = text.size();
  const std::size_t rem = length % 4;

  // A stray byte after the last whole group, such as a trailing newline, is
  // named before anything else.
  if (rem == 1) {
    unsigned char last = At(text, length - 1);
    if (last != kPad && kDecode[last] == kInvalid) return InvalidSymbol(length - 1, last);
  }

  // Every group but the last one is complete and holds no padding.
  const std::size_t body = rem != 0 ? length - rem : (length >= 4 ? length - 4 : 0);
  std::vector<std::uint8_t> out;
  out.reserve(length / 4 * 3 + 3);
  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      unsigned char b = At(text, i + k);
      std::uint8_t d = kDecode[b];
      if (d == kInvalid) return InvalidSymbol(i + k, b);
      v = (v << 6) | d;
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }

  // The last group: one to four bytes, possibly padded.
  std::uint8_t morsels[4] = {0, 0, 0, 0};
  std::size_t symbols = 0;
  std::size_t padding = 0;
  std::size_t first_pad = 0;
  unsigned char last_symbol = 0;
  for (std::size_t i = body; i < length; ++i) {
    unsigned char b = At(text, i);
    const std::size_t index = i - body;
    if (b == kPad) {
      // Padding may only follow at least two symbols.
      if (index < 2) return InvalidSymbol(i, b);
      if (padding == 0) first_pad = i;
      ++padding;
      continue;
    }
    // A symbol after padding: the padding was misplaced.
    if (padding > 0) return InvalidSymbol(first_pad, static_cast<unsigned char>(kPad));
    std::uint8_t d = kDecode[b];
    if (d == kInvalid) return InvalidSymbol(i, b);
    morsels[symbols++] = d;
    last_symbol = b;
  }
  // A single symbol holds 6 bits, too few for a byte: "TWFuT" fails here with length 4 + 1 = 5.
  if (length > 0 && symbols < 2) return Error("Invalid input length: " + std::to_string(body + symbols));
  // "TQ" and "TQ=" both fail here, with 2 + 0 and 2 + 1 characters in the group.
  if ((symbols + padding) % 4 != 0) return Error("Invalid padding");

  const std::uint32_t v = (std::uint32_t{morsels[0]} << 18) | (std::uint32_t{morsels[1]} << 12) |
                          (std::uint32_t{morsels[2]} << 6) | morsels[3];
  // Two symbols give 12 / 8 = 1 byte, three give 18 / 8 = 2, four give 3.
  const std::size_t bytes = symbols * 6 / 8;
  // Bits of the last symbol that fall beyond the decoded bytes must be zero.
  const std::uint32_t unused = bytes == 0 ? 0 : (0xFFFFFFu >> (bytes * 8));
  // For one decoded byte the mask is 0xFFFF: "TQ==" passes, while "TR==" decodes to the same byte
  // but leaves bit 12 set and is refused.
  if ((v & unused) != 0) return InvalidLastSymbol(body + symbols - 1, last_symbol);
  for (std::size_t k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(v >> (16 - 8 * k)));
  return out;
}

}  // namespace orvane::base64
