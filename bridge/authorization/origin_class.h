#pragma once
// Origin classification of a command request: `Local` for pages of the
// application's own origin, `Remote` (carrying the request URL) for every other
// page. The request URL is the `Origin` header on the custom-scheme transport
// and the sending document's URL on the message transport.
//
// A request is Local when it has the scheme, host and port of one of the forms
// in which the web view engine actually serves the application's origin (the
// engine adapter's SchemeOrigin of the app scheme: `bridge://localhost` on
// WebKitGTK, which serves custom schemes only as `<scheme>://localhost`); the
// path does not matter. Nothing else is Local. In particular
// `http(s)://bridge.localhost` and `http(s)://<scheme>.localhost`, on any port,
// are network addresses here (`*.localhost` names this machine), where any
// local program could serve a page: they are Remote like any other site.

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
  // The application's origin in every form the web view engine serves it in
  // (the engine adapter's SchemeOrigin of the app scheme), e.g. `bridge://localhost`.
  std::vector<std::string> served_app_origins;
};

class OriginClassifier {
 public:
  // Parses the served origins once; fails when one is not an absolute URL.
  static Result<OriginClassifier> Create(const OriginRules& rules);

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

  static bool SameSchemeHostPort(const url::Url& u, const BaseUrl& base);

  std::vector<BaseUrl> served_;
};

}  // namespace orvane::bridge
