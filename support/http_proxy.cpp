#include "support/http_proxy.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "support/ascii.h"
#include "support/http_url.h"
#include "support/url/host.h"

namespace orvane::http {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view Trim(std::string_view text) { return ascii::Trim(text, kBlanks); }

bool AllDigits(std::string_view text) {
  // Five digits at most keeps the std::stoi calls on accepted text from overflowing.
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// An IP address in binary form: 4 bytes for IPv4, 16 for IPv6.
struct Address {
  bool v4 = false;
  std::array<unsigned char, 16> bytes{};
  size_t size() const { return v4 ? 4 : 16; }
};

// Dotted decimal only: four parts of one to three digits, none with a leading
// zero, each at most 255 (the strict form, not the URL parser's shorthands).
std::optional<Address> ParseDottedIPv4(std::string_view text) {
  Address a;
  a.v4 = true;
  for (size_t part = 0; part < 4; ++part) {
    const size_t dot = text.find('.');
    const std::string_view digits = part == 3 ? text : text.substr(0, dot);
    if ((part < 3 && dot == std::string_view::npos) || digits.empty() || digits.size() > 3 || !AllDigits(digits) ||
        (digits.size() > 1 && digits.front() == '0')) {
      return std::nullopt;
    }
    const int value = std::stoi(std::string(digits));
    if (value > 255) return std::nullopt;
    a.bytes[part] = static_cast<unsigned char>(value);
    if (part < 3) text.remove_prefix(dot + 1);
  }
  return a;
}

std::optional<Address> ParseAddress(std::string_view text) {
  if (std::optional<Address> v4 = ParseDottedIPv4(text)) return v4;
  if (text.find(':') == std::string_view::npos) return std::nullopt;
  Result<std::array<uint16_t, 8>> pieces = url::ParseIPv6(text);
  if (!pieces.ok()) return std::nullopt;
  Address a;
  for (size_t i = 0; i < 8; ++i) {
    a.bytes[2 * i] = static_cast<unsigned char>((*pieces)[i] >> 8);
    a.bytes[2 * i + 1] = static_cast<unsigned char>((*pieces)[i] & 0xFF);
  }
  return a;
}

bool SamePrefix(const Address& a, const Address& b, int bits) {
  if (a.v4 != b.v4) return false;
  for (size_t i = 0; i < a.size() && bits > 0; ++i, bits -= 8) {
    const unsigned mask = bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu;
    if ((a.bytes[i] & mask) != (b.bytes[i] & mask)) return false;
  }
  return true;
}

// Only the entry is lowered here, so the host must arrive in lower case, and an IPv6 host without
// brackets. A malformed entry matches nothing.
bool EntryMatches(std::string_view raw_entry, std::string_view host, int port) {
  const std::string entry = ascii::Lower(Trim(raw_entry));
  if (entry.empty()) return false;
  if (entry == "*") return true;

  std::string name;
  std::optional<int> entry_port;
  if (entry.front() == '[') {
    const size_t close = entry.find(']');
    if (close == std::string::npos) return false;
    name = entry.substr(1, close - 1);
    const std::string_view rest = std::string_view(entry).substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':' || !AllDigits(rest.substr(1))) return false;
      entry_port = std::stoi(std::string(rest.substr(1)));
    }
  } else {
    const size_t colon = entry.find(':');
    if (colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos) {
      // One colon: a name or IPv4 address with a port.
      if (!AllDigits(std::string_view(entry).substr(colon + 1))) return false;
      name = entry.substr(0, colon);
      entry_port = std::stoi(entry.substr(colon + 1));
    } else {
      name = entry;  // no port, or an IPv6 address without brackets
    }
  }
  if (entry_port && *entry_port != port) return false;
  if (name.empty()) return false;

  const std::optional<Address> host_address = ParseAddress(host);
  if (const size_t slash = name.find('/'); slash != std::string::npos) {
    const std::optional<Address> block = ParseAddress(std::string_view(name).substr(0, slash));
    const std::string_view bits_text = std::string_view(name).substr(slash + 1);
    if (!block || !host_address || !AllDigits(bits_text)) return false;
    const int bits = std::stoi(std::string(bits_text));
    // A prefix longer than the address, such as /33 on IPv4, voids the entry instead of acting as
    // /32.
    if (bits > static_cast<int>(block->size() * 8)) return false;
    return SamePrefix(*block, *host_address, bits);
  }
  if (const std::optional<Address> address = ParseAddress(name)) {
    return host_address && SamePrefix(*address, *host_address, static_cast<int>(address->size() * 8));
  }
  // Keeps addresses out of the suffix test below, where the entry "0.1" would match 10.0.0.1.
  if (host_address) return false;

  std::string_view domain = name;
  // Both prefixes are dropped, so "*.example.com" and ".example.com" also match example.com
  // itself.
  if (domain.starts_with("*.")) {
    domain.remove_prefix(2);
  } else if (domain.starts_with('.')) {
    domain.remove_prefix(1);
  }
  if (domain.ends_with('.')) domain.remove_suffix(1);
  std::string_view h = host;
  if (h.ends_with('.')) h.remove_suffix(1);
  if (domain.empty() || h.empty()) return false;
  if (h == domain) return true;
  // The dot check lets example.com cover api.example.com but not badexample.com; the size check
  // keeps the index from wrapping.
  return h.size() > domain.size() && h.ends_with(domain) && h[h.size() - domain.size() - 1] == '.';
}

// The value of the first of `names` that is set and not empty.
const std::string* FirstSet(const Environment& env, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    auto it = env.find(name);
    // The pointer refers into env and is valid only while that entry lives.
    if (it != env.end() && !Trim(it->second).empty()) return &it->second;
  }
  return nullptr;
}

std::optional<std::string> UsableProxyValue(const std::string& raw) {
  std::string value(Trim(raw));
  if (value.find("://") == std::string::npos) value = "http://" + value;
  if (!IsUsableProxyUrl(value)) return std::nullopt;
  return value;
}

}  // namespace

bool IsUsableProxyUrl(std::string_view url) {
  const std::optional<UrlParts> parts = ParseUrl(url);
  if (!parts || parts->host.empty()) return false;
  for (std::string_view scheme : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (parts->scheme == scheme) return true;
  }
  return false;
}

bool NoProxyMatches(std::string_view list, std::string_view host, int port) {
  size_t start = 0;
  // An empty list or trailing comma yields one empty entry, which matches nothing.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (EntryMatches(list.substr(start, comma - start), host, port)) return true;
    start = comma + 1;
  }
  return false;
}

std::optional<std::string> EnvironmentProxyFor(std::string_view url, const Environment& env) {
  const std::optional<UrlParts> target = ParseUrl(url);
  if (!target) return std::nullopt;

  std::vector<std::string_view> names;
  if (target->scheme == "https") {
    names = {"HTTPS_PROXY", "https_proxy"};
  } else if (target->scheme == "http") {
    // Under CGI a request's Proxy header arrives as HTTP_PROXY, so a remote client could choose
    // the proxy. ALL_PROXY still applies.
    if (!env.contains("REQUEST_METHOD")) names = {"HTTP_PROXY", "http_proxy"};
  } else {
    return std::nullopt;
  }
  names.push_back("ALL_PROXY");
  names.push_back("all_proxy");

  std::optional<std::string> proxy;
  for (std::string_view name : names) {
    auto it = env.find(name);
    if (it == env.end() || Trim(it->second).empty()) continue;
    // An unusable value does not end the search: a bad HTTPS_PROXY falls through to https_proxy,
    // then ALL_PROXY.
    proxy = UsableProxyValue(it->second);
    if (proxy) break;
  }
  if (!proxy) return std::nullopt;

  if (const std::string* no_proxy = FirstSet(env, {"NO_PROXY", "no_proxy"})) {
    if (NoProxyMatches(*no_proxy, target->host, target->port)) return std::nullopt;
  }
  return proxy;
}

}  // namespace orvane::http
