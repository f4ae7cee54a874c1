#pragma once
// URL hosts: the host parser (domains, IPv4 and IPv6 addresses, opaque hosts)
// and their serialisation.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::url {

enum class HostKind : uint8_t {
  kDomain,  // an ASCII domain after IDNA processing
  kIPv4,
  kIPv6,
  kOpaque,  // the host of a non-special URL, percent-encoded
  kEmpty,   // the empty host (file URLs, some non-special URLs)
};

struct Host {
  HostKind kind = HostKind::kEmpty;
  std::string serialized;  // IPv6 in brackets, IPv4 dotted-decimal
};

// Parses `input` (UTF-8) as a host; `is_opaque` is true for non-special URLs.
Result<Host> ParseHost(std::string_view input, bool is_opaque);

// True when the last dot-separated label of `domain` is a number, which makes
// the domain an IPv4 address to be parsed (or rejected) as one.
bool EndsInNumber(std::string_view domain);

Result<uint32_t> ParseIPv4(std::string_view input);
Result<std::array<uint16_t, 8>> ParseIPv6(std::string_view input);
std::string SerializeIPv4(uint32_t address);
std::string SerializeIPv6(const std::array<uint16_t, 8>& address);  // without brackets

bool IsForbiddenHostCodePoint(unsigned char c);
bool IsForbiddenDomainCodePoint(unsigned char c);

}  // namespace orvane::url
