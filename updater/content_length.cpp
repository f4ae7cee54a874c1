/*
 * Reads the announced body length from response headers as a strict decimal number, where the
 * first header of that name settles the result even if its value is unusable.
 */
#include "updater/content_length.h"

#include <string_view>

namespace orvane::updater {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::uint64_t> ContentLengthOf(const std::vector<http::Header>& headers) {
  for (const http::Header& header : headers) {
    if (!EqualsIgnoringCase(header.name, "content-length")) continue;
    // Blanks around a field value are not part of it.
    std::string_view value = TrimBlanks(header.value);
    for (char c : value) {
      auto b = static_cast<unsigned char>(c);
      if (!((b >= 0x20 && b < 0x7F) || b == '\t')) return std::nullopt;
    }
    // Drops a single sign: "+5" gives 5, "+" alone is caught as empty on the next line, and "++5"
    // fails in the digit loop.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return std::nullopt;
      auto digit = static_cast<std::uint64_t>(c - '0');
      // Tested before multiplying, since unsigned overflow would wrap silently. After
      // 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, while a 6 is refused.
      if (number > (UINT64_MAX - digit) / 10) return std::nullopt;
      number = number * 10 + digit;
    }
    return number;
  }
  return std::nullopt;
}

}  // namespace orvane::updater
