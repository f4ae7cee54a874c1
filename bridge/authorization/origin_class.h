#pragma once
// Origin classification of a command request, by the origin of the document
// that sent it (bridge/request_origin.h): `Local` for documents of the
// application's own origin, `Opaque` for documents whose origin is opaque (no
// grant matches them), `Remote` (carrying the origin as a URL) for every other
// document.
//
// A request is Local when its origin has the scheme, host and port of one of the forms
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

#include "bridge/request_origin.h"
#include "support/result.h"
#include "support/url/url.h"

namespace orvane::bridge {

class OriginClass {
 public:
  static OriginClass Local() { return OriginClass(Kind::kLocal, std::nullopt); }
  // `origin` is the request's origin as a URL (scheme, host and port).
  static OriginClass Remote(url::Url origin) { return OriginClass(Kind::kRemote, std::move(origin)); }
  // Matches no entry, Local or Remote, grant or denial.
  static OriginClass Opaque() { return OriginClass(Kind::kOpaque, std::nullopt); }

  bool is_local() const { return kind_ == Kind::kLocal; }
  bool is_remote() const { return kind_ == Kind::kRemote; }
  bool is_opaque() const { return kind_ == Kind::kOpaque; }
  // The origin of a Remote request, as a URL; absent otherwise.
  const std::optional<url::Url>& url() const { return url_; }

 private:
  enum class Kind { kLocal, kRemote, kOpaque };
  OriginClass(Kind kind, std::optional<url::Url> url) : kind_(kind), url_(std::move(url)) {}

  Kind kind_;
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

  OriginClass Classify(const RequestOrigin& origin) const;
  // Reads `serialized_origin` first (ParseSerializedOrigin); text that is not
  // an origin is Opaque.
  OriginClass Classify(std::string_view serialized_origin) const;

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
