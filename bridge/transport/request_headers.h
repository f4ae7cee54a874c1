#pragma once
// The headers of a command request: the HTTP request headers on the custom
// scheme, the `headers` option of the envelope on the message transport.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::bridge {

class RequestHeaders {
 public:
  RequestHeaders() = default;
  explicit RequestHeaders(std::vector<std::pair<std::string, std::string>> entries) : entries_(std::move(entries)) {}

  void Add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }
  // The value of the first header called `name` (letter case ignored).
  std::optional<std::string_view> Get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Whether a header value is text: visible ASCII, space and tab only.
bool IsHeaderText(std::string_view value);

// Reads a decimal unsigned 32-bit number with an optional leading `+`, nothing else.
std::optional<std::uint32_t> ParseU32(std::string_view text);

}  // namespace orvane::bridge
