/*
 * Finds request headers by name and checks or parses their values. Get scans in insertion order
 * and returns a view into the stored entry, so the view must not outlive the RequestHeaders object
 * or a later Add.
 */
#include "bridge/transport/request_headers.h"

#include <charconv>

#include "support/ascii.h"

namespace orvane::bridge {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) { return ascii::EqualsIgnoringCase(a, b); }

}  // namespace

std::optional<std::string_view> RequestHeaders::Get(std::string_view name) const {
  for (const auto& [n, v] : entries_) {
    if (EqualsNoCase(n, name)) return std::string_view(v);
  }
  return std::nullopt;
}

bool IsHeaderText(std::string_view value) {
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (u != '\t' && (u < 0x20 || u > 0x7E)) return false;
  }
  return true;
}

std::optional<std::uint32_t> ParseU32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Requiring a digit here rejects an empty text, a lone "+" and a second sign as in "++5".
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "4294967296" sets ec to out of range, while "12a" parses as 12 but
  // leaves end at the "a".
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace orvane::bridge
