/*
 * Reduces a URL to its origin by parsing a new URL built from scheme and host alone, which drops
 * path, query and fragment.
 */
#include "bridge/request_origin.h"

namespace orvane::bridge {
namespace {

constexpr std::string_view kOpaqueSerialization = "null";

}  // namespace

RequestOrigin RequestOrigin::Of(const url::Url& url) {
  if (!url.has_host()) return Opaque();
  Result<url::Url> tuple = url::Url::Parse(url.scheme() + "://" + url.host());
  // Falls back to the opaque origin, so Of has no error for its callers to handle.
  if (!tuple.ok()) return Opaque();
  return RequestOrigin(std::move(tuple).value());
}

std::string RequestOrigin::Serialized() const {
  if (!tuple_) return std::string(kOpaqueSerialization);
  return tuple_->scheme() + "://" + tuple_->host();
}

Result<RequestOrigin> ParseSerializedOrigin(std::string_view text) {
  if (text == kOpaqueSerialization) return RequestOrigin::Opaque();
  Result<url::Url> url = url::Url::Parse(text);
  if (!url.ok()) return Error(url.message());
  return RequestOrigin::Of(*url);
}

}  // namespace orvane::bridge
