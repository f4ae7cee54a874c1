#include "support/http_url.h"

#include <string>

#include "support/ascii.h"
#include "support/url/url.h"

namespace orvane::http {
namespace {

UrlParts PartsOf(const url::Url& url) {
  UrlParts parts;
  parts.scheme = url.scheme();
  std::string host = ascii::Lower(url.hostname());
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  parts.host = std::move(host);
  if (std::optional<uint16_t> port = url.port_number()) {
    parts.port = *port;
  } else if (std::optional<uint16_t> known = url::DefaultPort(url.scheme())) {
    parts.port = *known;
  }
  parts.target = url.path();
  if (url.query()) parts.target += "?" + *url.query();
  parts.text = url.href();
  return parts;
}

}  // namespace

std::optional<UrlParts> ParseUrl(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Result<url::Url> url = url::Url::Parse(text);
  if (!url.ok()) return std::nullopt;
  return PartsOf(*url);
}

std::optional<UrlParts> ResolveUrl(std::string_view base, std::string_view reference) {
  if (reference.empty() || reference.find('\0') != std::string_view::npos) return std::nullopt;
  Result<url::Url> parsed_base = url::Url::Parse(base);
  if (!parsed_base.ok()) return std::nullopt;
  // Servers put raw blanks or non-ASCII bytes into Location now and then; the URL
  // parser percent-encodes them instead of refusing the redirect.
  Result<url::Url> url = url::Url::Parse(reference, &*parsed_base);
  if (!url.ok()) return std::nullopt;
  return PartsOf(*url);
}

}  // namespace orvane::http
