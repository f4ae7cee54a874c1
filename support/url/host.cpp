/*
 * Turns the host part of a URL into a kind and a canonical spelling, and writes numeric addresses
 * as text. ParseHost picks the path: a leading "[" leads to the IPv6 parser, an opaque host is
 * checked and percent-encoded, and other input is decoded, converted to ASCII and then checked for
 * forbidden characters. Only the converted text is tested by EndsInNumber, so a host whose last
 * label is a number becomes an IPv4 address or fails; it never falls back to a domain. The
 * functions share no mutable state and report failure as an Error.
 */
#include "support/url/host.h"

#include <optional>
#include <vector>

#include "support/percent_decode.h"
#include "support/url/idna.h"
#include "support/url/percent_encode.h"

namespace orvane::url {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that IsHexDigit accepts; anything else reaches the last return and gives a
// meaningless number.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Values above this are only ever compared against 2^32, so they saturate.
constexpr uint64_t kSaturated = uint64_t{1} << 40;

// Parses one dotted part of an IPv4 address: decimal, 0x-prefixed hex or
// 0-prefixed octal. Empty after a prefix is 0.
std::optional<uint64_t> ParseIPv4Number(std::string_view input) {
  // An empty part is an error, which is how "1..2" gets rejected.
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    // A lone "0" fails the size test and stays decimal. "010" is read as 8, while "08" fails on
    // the digit check below.
    radix = 8;
    input.remove_prefix(1);
  }
  if (input.empty()) return 0;
  uint64_t value = 0;
  for (char c : input) {
    int digit;
    if (radix == 16) {
      if (!IsHexDigit(c)) return std::nullopt;
      digit = HexValue(c);
    } else {
      if (!IsDigit(c)) return std::nullopt;
      digit = c - '0';
      if (digit >= radix) return std::nullopt;
    }
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    // Clamping after each digit keeps the next product below 2^45, so a very long number cannot
    // wrap around into the valid range.
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

// Returns at least one part, even for empty input, so callers may use back() at once. "a.b." gives
// "a", "b" and "". The views point into `input`, which must outlive them.
std::vector<std::string_view> SplitOnDots(std::string_view input) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

// No decoding happens here: "%" is not a forbidden host code point, so existing escapes pass the
// check. Empty input yields kOpaque, not kEmpty.
Result<Host> ParseOpaqueHost(std::string_view input) {
  for (char c : input) {
    if (IsForbiddenHostCodePoint(static_cast<unsigned char>(c))) return Error("forbidden host code point");
  }
  return Host{HostKind::kOpaque, PercentEncode(input, EncodeSet::kC0Control)};
}

}  // namespace

bool IsForbiddenHostCodePoint(unsigned char c) {
  switch (c) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool IsForbiddenDomainCodePoint(unsigned char c) {
  return IsForbiddenHostCodePoint(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool EndsInNumber(std::string_view domain) {
  std::vector<std::string_view> parts = SplitOnDots(domain);
  // One trailing dot is ignored, so "1.2.3.4." still counts as an address. A single empty part
  // means the domain itself is empty.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && IsDigit(c);
    // All-digit labels count even when they are not valid numbers: "a.09" is bad octal, yet it
    // returns true so that ParseIPv4 rejects it.
    if (all_digits) return true;
  }
  return ParseIPv4Number(last).has_value();
}

Result<uint32_t> ParseIPv4(std::string_view input) {
  std::vector<std::string_view> parts = SplitOnDots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return Error("invalid IPv4 address");
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<uint64_t> n = ParseIPv4Number(part);
    if (!n) return Error("invalid IPv4 address");
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return Error("invalid IPv4 address");
  }
  const uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return Error("invalid IPv4 address");
  uint64_t ipv4 = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(ipv4);
}

// Takes the text without brackets. `piece_index` is the next piece to fill and `compress` the
// index just after a "::", or -1 if there was none; pieces after it are moved to the end once
// parsing is done.
Result<std::array<uint16_t, 8>> ParseIPv6(std::string_view input) {
  std::array<uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  size_t p = 0;
  // Gives -1 past the end, so lookahead needs no bounds checks. The cast keeps a 0xFF byte from
  // looking like that -1.
  const auto at = [&](size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
  const Error invalid("invalid IPv6 address");

  if (at(p) == ':') {
    if (at(p + 1) != ':') return invalid;
    p += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(p) != -1) {
    if (piece_index == 8) return invalid;
    if (at(p) == ':') {
      if (compress != -1) return invalid;
      ++p;
      // The "::" takes up one piece itself, so it stands for at least one zero.
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(p) != -1 && IsHexDigit(static_cast<char>(at(p)))) {
      value = value * 16 + static_cast<unsigned>(HexValue(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return invalid;
      // The digits just read as hex were really the first decimal number, so step back and read
      // them again as decimal.
      p -= static_cast<size_t>(length);
      // The dotted form fills two pieces, so it can start at index 6 at the latest.
      if (piece_index > 6) return invalid;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return invalid;
          }
        }
        if (at(p) == -1 || !IsDigit(static_cast<char>(at(p)))) return invalid;
        while (at(p) != -1 && IsDigit(static_cast<char>(at(p)))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A second digit after 0 is a leading zero, as in "01", and is refused.
            return invalid;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return invalid;
          ++p;
        }
        // Two decimal numbers share one piece: 192 then 168 gives 0xC0 * 0x100 + 0xA8 = 0xC0A8.
        // The index therefore advances after the second and fourth numbers only.
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return invalid;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single colon must be followed by something: "1:" fails, but "1::" goes on to the
      // compression branch.
      if (at(p) == -1) return invalid;
    } else if (at(p) != -1) {
      return invalid;
    }
    address[piece_index] = static_cast<uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    // For "1::2:3" the pieces 2 and 3 sit at indexes 2 and 3 with `compress` at 2. Two swaps, last
    // piece first, move them to 7 and 6 and leave zeros behind.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return invalid;
  }
  return address;
}

std::string SerializeIPv4(uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out += '.';
  }
  return out;
}

std::string SerializeIPv6(const std::array<uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is compressed to "::".
  int compress = -1;
  // Starting at 1 excludes a single zero piece, and the strict comparison below keeps the first of
  // equally long runs.
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore_zero = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // After another piece its own trailing colon is already written, so one more completes the
      // "::"; at the start both are needed.
      out += (i == 0) ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    const uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int nibble = (piece >> shift) & 0xF;
      // Leading zeros are dropped but the last digit is kept: 0x00a0 gives "a0" and 0 gives "0".
      if (nibble != 0 || started || shift == 0) {
        out += kHex[nibble];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out;
}

Result<Host> ParseHost(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return Error("invalid IPv6 address");
    Result<std::array<uint16_t, 8>> address = ParseIPv6(input.substr(1, input.size() - 2));
    if (!address.ok()) return address.error();
    return Host{HostKind::kIPv6, "[" + SerializeIPv6(*address) + "]"};
  }
  if (is_opaque) return ParseOpaqueHost(input);
  // Decoding comes before the IDNA step, so escaped non-ASCII letters are converted like literal
  // ones.
  const std::string domain = PercentDecodeToUtf8(input);
  Result<std::string> ascii = DomainToAscii(domain);
  if (!ascii.ok()) return ascii.error();
  for (char c : *ascii) {
    // A "%" left after decoding is refused too: "%2541" decodes to "%41" and fails here.
    if (IsForbiddenDomainCodePoint(static_cast<unsigned char>(c))) return Error("forbidden domain code point");
  }
  if (EndsInNumber(*ascii)) {
    Result<uint32_t> ipv4 = ParseIPv4(*ascii);
    if (!ipv4.ok()) return ipv4.error();
    return Host{HostKind::kIPv4, SerializeIPv4(*ipv4)};
  }
  return Host{HostKind::kDomain, std::move(ascii).value()};
}

}  // namespace orvane::url
