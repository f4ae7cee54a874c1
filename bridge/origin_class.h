#pragma once
// Origin classification of a command request: `Local` for pages of the
// application's own origin, `Remote` (carrying the request URL) for every other
// page. The request URL is the `Origin` header on the custom-scheme transport
// and the sending document's URL on the message transport.
//
// A request is Local when, tested in this order:
//   1. its scheme is the protocol URL's (`http`, or `https` when the request is
//      https) and its domain is `<app scheme>.localhost` (any port);
//   2. it has the scheme, host and port of one of the application's base URLs:
//      the protocol URL `http(s)://<app scheme>.localhost`, and the application's
//      origin in the form the web view engine serves it (WebKitGTK serves custom
//      schemes only as `<scheme>://localhost`, so the own origin is
//      `bridge://localhost` there); the path does not matter;
//   3. the first label of its domain names a custom scheme registered by the
//      application or a plugin, and its scheme is the protocol URL's.
// A URL without a domain (an IP address, about:blank, a data URL) can only be
// Local by test 2.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "support/url/url.h"

namespace orvane::bridge {

class OriginClass {
 public:
  static OriginClass Local() { return OriginClass(true, std::nullopt); }
  // `request_url` is absent when the request's URL did not parse; such a
  // request matches no remote URL pattern.
  static OriginClass Remote(std::optional<url::Url> request_url) { return OriginClass(false, std::move(request_url)); }

  bool is_local() const { return local_; }
  bool is_remote() const { return !local_; }
  // The request URL of a Remote origin.
  const std::optional<url::Url>& url() const { return url_; }

 private:
  OriginClass(bool local, std::optional<url::Url> url) : local_(local), url_(std::move(url)) {}

  bool local_;
  std::optional<url::Url> url_;
};

struct OriginRules {
  // The application's own scheme; its protocol URL is `http://<app_scheme>.localhost`.
  std::string app_scheme = "bridge";
  // The application's origin as the web view engine serves it (the engine
  // adapter's SchemeOrigin of the app scheme), e.g. `bridge://localhost`.
  std::vector<std::string> served_app_origins;
  // Custom schemes registered by the application or its plugins (none here).
  std::vector<std::string> registered_schemes;
};

class OriginClassifier {
 public:
  // Parses the served origins once; fails when one is not an absolute URL.
  static Result<OriginClassifier> Create(OriginRules rules);

  OriginClass Classify(const url::Url& request_url) const;
  // Parses `request_url` first; text that is not an absolute URL is Remote
  // without a URL.
  OriginClass Classify(std::string_view request_url) const;

 private:
  struct BaseUrl {
    std::string scheme;
    std::optional<std::string> host;
    std::optional<uint16_t> port;
  };

  bool SameSchemeHostPort(const url::Url& u, const BaseUrl& base) const;

  std::string protocol_domain_;  // "<app scheme>.localhost"
  std::vector<BaseUrl> served_;
  std::vector<std::string> registered_schemes_;
};

}  // namespace orvane::bridge
