/*
 * Brings component text into the form a parsed URL would hold, by feeding it to a throwaway URL
 * and reading the component back; IPv6 hostnames are instead filtered character by character.
 * Empty input comes back empty throughout, so a dummy URL's own parts never leak into the result.
 * No state survives a call.
 */
#include "support/url/url_pattern_canonicalize.h"

#include "support/ascii.h"
#include "support/url/url.h"
#include "support/url/url_parser.h"

namespace orvane::url::pattern {
namespace {

bool IsAsciiHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// Parses a whole URL around the scheme, which also lower-cases it: "HTTPS" gives "https", while
// "1a" is refused because a scheme must start with a letter.
Result<std::string> CanonicalizeProtocol(std::string_view value) {
  if (value.empty()) return std::string();
  Result<Url> url = Url::Parse(std::string(value) + "://dummy.test");
  if (!url.ok()) return Error("invalid protocol");
  return url->scheme();
}

// The setter's outcome is not checked, so this and the password version never return an error.
Result<std::string> CanonicalizeUsername(std::string_view value) {
  if (value.empty()) return std::string();
  Url url;
  url.SetUsername(value);
  return url.username();
}

Result<std::string> CanonicalizePassword(std::string_view value) {
  if (value.empty()) return std::string();
  Url url;
  url.SetPassword(value);
  return url.password();
}

Result<std::string> CanonicalizeHostname(std::string_view value) {
  if (value.empty()) return std::string();
  // Hostnames are canonicalised as those of special URLs: IDNA, IPv4 and the
  // forbidden domain code points all apply.
  Result<Url> url = Url::Parse("https://dummy.test");
  Status status = UrlParser::Run(value, nullptr, *url, ParseState::kHostname);
  if (!status.ok()) return Error("invalid hostname");
  return url->hostname();
}

// Checks characters, not address structure, because pattern compilation may pass only a piece such
// as "[" or "::". "[::AB]" becomes "[::ab]"; a dot is refused, so the form with an IPv4 tail
// fails.
Result<std::string> CanonicalizeIPv6Hostname(std::string_view value) {
  std::string result;
  for (char c : value) {
    if (!IsAsciiHexDigit(c) && c != '[' && c != ']' && c != ':') return Error("invalid IPv6 hostname");
    result += ascii::ToLower(c);
  }
  return result;
}

Result<std::string> CanonicalizePort(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  Url url;
  // Knowing the scheme lets the parser drop its default port: "443" with "https" gives an empty
  // string, without a protocol it stays "443". If the protocol does not parse, the blank record is
  // used and no default applies.
  if (protocol && !protocol->empty()) {
    Result<Url> with_scheme = Url::Parse(std::string(*protocol) + "://dummy.test");
    if (with_scheme.ok()) url = std::move(with_scheme).value();
  }
  Status status = UrlParser::Run(value, nullptr, url, ParseState::kPort);
  if (!status.ok()) return Error("invalid port");
  return url.port();
}

Result<std::string> CanonicalizePathname(std::string_view value) {
  if (value.empty()) return std::string();
  const bool leading_slash = value.front() == '/';
  // A fragment without a leading slash would gain one from the parser, so "/-" is put in front and
  // its two characters are cut off afterwards. The "-" also keeps a lone ".." from being resolved
  // as a parent segment: "/-.." comes back as "..".
  const std::string modified = leading_slash ? std::string(value) : "/-" + std::string(value);
  Url url;
  Status status = UrlParser::Run(modified, nullptr, url, ParseState::kPathStart);
  if (!status.ok()) return Error("invalid pathname");
  std::string result = url.path();
  if (!leading_slash) result.erase(0, 2);
  return result;
}

Result<std::string> CanonicalizeOpaquePathname(std::string_view value) {
  if (value.empty()) return std::string();
  // A scheme with nothing after it gives the URL an opaque path for the parser to append to.
  // Segments are not resolved, so "a/../b" keeps its dots.
  Result<Url> url = Url::Parse("dummy:");
  Status status = UrlParser::Run(value, nullptr, *url, ParseState::kOpaquePath);
  if (!status.ok()) return Error("invalid pathname");
  return url->path();
}

Result<std::string> CanonicalizeSearch(std::string_view value) {
  if (value.empty()) return std::string();
  // The bare "?" gives the URL an empty query, rather than none, for the parser to fill. The "#"
  // in the hash version does the same for the fragment.
  Result<Url> url = Url::Parse("dummy:?");
  Status status = UrlParser::Run(value, nullptr, *url, ParseState::kQuery);
  if (!status.ok()) return Error("invalid search");
  return url->query().value_or("");
}

Result<std::string> CanonicalizeHash(std::string_view value) {
  if (value.empty()) return std::string();
  Result<Url> url = Url::Parse("dummy:#");
  Status status = UrlParser::Run(value, nullptr, *url, ParseState::kFragment);
  if (!status.ok()) return Error("invalid hash");
  return url->fragment().value_or("");
}

}  // namespace orvane::url::pattern
