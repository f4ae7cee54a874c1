#pragma once
// The parts of an absolute URL that the HTTP client's connection decisions depend
// on (scheme, host, port) and the resolution of a redirect's Location against the
// URL that answered, read with the project's own URL parser (support/url/), so that
// every platform's client takes a URL apart the same way.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::http {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case; IPv6 addresses without brackets; may be empty (file:)
  int port = 0;        // the explicit port, or the scheme's default (0 when it has none)
  std::string target;  // the path and the query: what the request line names
  std::string text;    // the whole URL in its normalised form
};

// Parses an absolute URL of any scheme. Returns nothing when it cannot be read.
std::optional<UrlParts> ParseUrl(std::string_view url);

// Resolves `reference` (absolute or relative, as a Location header holds it) against
// `base`. Returns nothing when either cannot be read.
std::optional<UrlParts> ResolveUrl(std::string_view base, std::string_view reference);

}  // namespace orvane::http
