#include "updater/url_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A compact absolute-URL parser following the WHATWG URL standard's parsing
// and serialisation for the URLs the updater meets: scheme, user information,
// host (ASCII names, dotted IPv4, bracketed IPv6 kept as written), port with
// default-port removal, path with dot segments, query and fragment, each with
// its percent-encode set. Relative references are refused: every URL the
// updater handles is absolute.

namespace orvane::updater {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

enum class EncodeSet { kC0, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

bool NeedsEncoding(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  if (set == EncodeSet::kC0) return false;
  if (c == ' ' || c == '"' || c == '<' || c == '>') return true;
  if (set == EncodeSet::kFragment) return c == '`';
  if (c == '#') return true;
  if (set == EncodeSet::kQuery) return false;
  if (set == EncodeSet::kSpecialQuery) return c == '\'';
  if (c == '?' || c == '^' || c == '`' || c == '{' || c == '}') return true;
  if (set == EncodeSet::kPath) return false;
  return c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
         c == ']' || c == '|';
}

void AppendEncoded(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEncoding(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<int> DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool IsSpecial(std::string_view scheme) { return DefaultPort(scheme) || scheme == "file"; }

// Dotted IPv4 in the forms the standard accepts with decimal parts
// ("127.0.0.1", "127.1", "2130706433"); hexadecimal and octal parts are refused.
Result<std::string> ParseIpv4(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.size() > 4) return Error("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    if (part.empty() || part.size() > 10) return Error("invalid IPv4 address");
    if (part.size() > 1 && part[0] == '0') return Error("invalid IPv4 address");
    std::uint64_t value = 0;
    for (char c : part) {
      if (!IsDigit(c)) return Error("invalid IPv4 address");
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    numbers.push_back(value);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return Error("invalid IPv4 address");
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return Error("invalid IPv4 address");
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) +
         "." + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool IsForbiddenHostChar(unsigned char c) {
  switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

Result<std::string> ParseHost(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return Error("invalid IPv6 address");
    std::string out;
    for (char c : input) {
      if (!(IsDigit(c) || HexValue(c) >= 0 || c == ':' || c == '.' || c == '[' || c == ']')) {
        return Error("invalid IPv6 address");
      }
      out += Lower(c);
    }
    return out;
  }
  if (!special) {
    for (char c : input) {
      if (IsForbiddenHostChar(static_cast<unsigned char>(c))) return Error("invalid domain character");
    }
    std::string out;
    AppendEncoded(out, input, EncodeSet::kC0);
    return out;
  }
  const std::string decoded = PercentDecode(input);
  std::string host;
  for (char ch : decoded) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) return Error("invalid international domain name");
    if (IsForbiddenHostChar(c) || c < 0x20 || c == '%' || c == 0x7F) {
      return Error("invalid domain character");
    }
    host += Lower(ch);
  }
  if (host.empty()) return Error("empty host");
  // A host whose last label is a number is an IPv4 address.
  std::string_view view = host;
  if (view.size() > 1 && view.back() == '.') view.remove_suffix(1);
  const std::size_t last_dot = view.rfind('.');
  const std::string_view last = last_dot == std::string_view::npos ? view : view.substr(last_dot + 1);
  bool numeric = !last.empty();
  for (char c : last) numeric = numeric && IsDigit(c);
  if (numeric || (last.size() > 1 && last[0] == '0' && Lower(last[1]) == 'x')) return ParseIpv4(host);
  return host;
}

bool IsSingleDot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool IsDoubleDot(std::string_view s) {
  std::string lower;
  for (char c : s) lower += Lower(c);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// A hierarchical path starting with a separator (or empty), dot segments resolved.
std::string ParsePath(std::string_view input, bool special) {
  std::vector<std::string> segments;
  if (input.empty()) return special ? "/" : "";
  // Skip the leading separator; every segment follows one.
  input.remove_prefix(1);
  while (true) {
    std::size_t end = 0;
    while (end < input.size() && !(input[end] == '/' || (special && input[end] == '\\'))) ++end;
    const std::string_view segment = input.substr(0, end);
    const bool last = end == input.size();
    if (IsDoubleDot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (IsSingleDot(segment)) {
      if (last) segments.emplace_back();
    } else {
      std::string encoded;
      AppendEncoded(encoded, segment, EncodeSet::kPath);
      segments.push_back(std::move(encoded));
    }
    if (last) break;
    input.remove_prefix(end + 1);
  }
  std::string out;
  for (const auto& segment : segments) out += "/" + segment;
  return out.empty() ? "/" : out;
}

}  // namespace

Result<UrlText> ParseUrl(std::string_view raw) {
  // Leading and trailing C0 controls and blanks are dropped; tabs and newlines anywhere.
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string text;
  for (char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  }

  std::size_t colon = 0;
  if (text.empty() || !IsAlpha(text[0])) return Error("relative URL without a base");
  while (colon < text.size() && (IsAlpha(text[colon]) || IsDigit(text[colon]) ||
                                 text[colon] == '+' || text[colon] == '-' || text[colon] == '.')) {
    ++colon;
  }
  if (colon == text.size() || text[colon] != ':') return Error("relative URL without a base");

  UrlText url;
  for (std::size_t i = 0; i < colon; ++i) url.scheme += Lower(text[i]);
  const bool special = IsSpecial(url.scheme);
  std::string_view rest = std::string_view(text).substr(colon + 1);

  // Fragment and query split off first.
  std::optional<std::string_view> fragment;
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  std::optional<std::string_view> query;
  if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
    query = rest.substr(mark + 1);
    rest = rest.substr(0, mark);
  }

  const auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };
  std::string out = url.scheme + ":";
  const bool has_authority = special || (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/');
  if (has_authority) {
    std::size_t skip = 0;
    while (skip < rest.size() && is_slash(rest[skip]) && (special || skip < 2)) ++skip;
    rest.remove_prefix(skip);
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);

    std::string userinfo;
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view credentials = authority.substr(0, at);
      authority.remove_prefix(at + 1);
      const std::size_t sep = credentials.find(':');
      std::string user, password;
      AppendEncoded(user, credentials.substr(0, sep), EncodeSet::kUserinfo);
      if (sep != std::string_view::npos) {
        AppendEncoded(password, credentials.substr(sep + 1), EncodeSet::kUserinfo);
      }
      if (!user.empty() || !password.empty()) {
        userinfo = user + (password.empty() ? "" : ":" + password) + "@";
      }
    }

    std::string_view host_text = authority;
    std::optional<std::string_view> port_text;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t port_colon = authority.rfind(':');
    if (port_colon != std::string_view::npos &&
        (bracket == std::string_view::npos || port_colon > bracket)) {
      host_text = authority.substr(0, port_colon);
      port_text = authority.substr(port_colon + 1);
    }
    if (url.scheme == "file") {
      if (port_text) return Error("invalid port number");
      std::string host;
      if (!host_text.empty()) {
        ORVANE_ASSIGN_OR_RETURN(host, ParseHost(host_text, true));
        if (host == "localhost") host.clear();
      }
      out += "//" + host;
    } else {
      if (host_text.empty() && special) return Error("empty host");
      if (host_text.empty() && (port_text || !userinfo.empty())) return Error("empty host");
      ORVANE_ASSIGN_OR_RETURN(std::string host,
                              host_text.empty() ? Result<std::string>(std::string())
                                                : ParseHost(host_text, special));
      std::string port;
      if (port_text && !port_text->empty()) {
        std::uint32_t value = 0;
        for (char c : *port_text) {
          if (!IsDigit(c)) return Error("invalid port number");
          value = value * 10 + static_cast<std::uint32_t>(c - '0');
          if (value > 65535) return Error("invalid port number");
        }
        const auto default_port = DefaultPort(url.scheme);
        if (!default_port || static_cast<int>(value) != *default_port) port = ":" + std::to_string(value);
      }
      out += "//" + userinfo + host + port;
    }
    out += ParsePath(rest, special);
  } else if (!rest.empty() && rest[0] == '/') {
    out += ParsePath(rest, false);
  } else {
    AppendEncoded(out, rest, EncodeSet::kC0);  // an opaque path such as "mailto:a@b"
  }
  if (query) {
    out += "?";
    AppendEncoded(out, *query, special ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
  }
  if (fragment) {
    out += "#";
    AppendEncoded(out, *fragment, EncodeSet::kFragment);
  }
  url.href = std::move(out);
  return url;
}

}  // namespace orvane::updater
