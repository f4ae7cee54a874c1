#pragma once
// The origin a command request is judged by: the origin of the document that
// sent it, as the engine knows it. Both transports hand it over as the engine
// serialises an origin: the `Origin` header of a request on the `ipc` scheme,
// and the origin the web process reads from the sending document for a page
// message (engine/webkit/webext/frame_channel_webkit.cpp). So a document is judged the
// same on either transport:
//   - a document whose origin is opaque (a frame sandboxed without
//     `allow-same-origin`, a `Content-Security-Policy: sandbox` response, a
//     `data:` frame) serialises as "null" and is refused whatever its address;
//   - a document that inherits its origin (about:blank, srcdoc, a `blob:`
//     document) serialises as the origin it inherits and gets what that
//     origin gets.
// The address of the document plays no part: two documents of one origin can
// script each other, so neither may hold more than the other.

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url/url.h"

namespace orvane::bridge {

class RequestOrigin {
 public:
  static RequestOrigin Opaque() { return RequestOrigin(std::nullopt); }
  // The origin of `url`: its scheme, host and port (an engine gives custom
  // schemes with a host, `bridge://localhost`, such an origin too); opaque
  // when `url` has no host.
  static RequestOrigin Of(const url::Url& url);

  bool opaque() const { return !tuple_; }
  // The origin as a URL (scheme, host and port; no path, query or fragment),
  // or null when opaque.
  const url::Url* url() const { return tuple_ ? &*tuple_ : nullptr; }
  // "null", or scheme "://" host [":" port].
  std::string Serialized() const;

  bool operator==(const RequestOrigin&) const = default;

 private:
  explicit RequestOrigin(std::optional<url::Url> tuple) : tuple_(std::move(tuple)) {}
  std::optional<url::Url> tuple_;
};

// Reads an origin as the engine serialises it: "null" is an opaque origin; an
// absolute URL stands for its origin (the engine sends no more than scheme,
// host and port). Fails for text that is not "null" and not an absolute URL.
Result<RequestOrigin> ParseSerializedOrigin(std::string_view text);

}  // namespace orvane::bridge
