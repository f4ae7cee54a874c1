#pragma once
// A thin owner of libcurl's URL handle (CURLU), used by the HTTP client to take
// URLs apart the same way libcurl will when it sends them: scheme, host, port,
// and the resolution of a redirect's Location against the URL that answered.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::http {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlDeleter>;

// The parts of an absolute URL that connection decisions depend on.
struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case; IPv6 addresses without brackets; may be empty (file:)
  int port = 0;        // the explicit port, or the scheme's default (0 when it has none)
  std::string text;    // the whole URL as libcurl prints it
};

// Parses an absolute URL of any scheme. Returns nothing when libcurl cannot read it.
// The handle, when wanted, is ready to be given to CURLOPT_CURLU.
std::optional<UrlParts> ParseUrl(std::string_view url, CurlUrlHandle* handle = nullptr);

// Resolves `reference` (absolute or relative, as a Location header holds it) against
// `base`. Returns nothing when the result is not a URL libcurl can read.
std::optional<UrlParts> ResolveUrl(std::string_view base, std::string_view reference);

}  // namespace orvane::http
