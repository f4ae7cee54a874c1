/*
 * Sorts a request's origin into Local, Opaque or Remote by comparing it with served origins that
 * Create parses once. The text overload of Classify parses first, then hands over to the other. An
 * origin without a URL ends as Opaque, and one that equals no served origin as Remote.
 */
#include "bridge/authorization/origin_class.h"

namespace orvane::bridge {

Result<OriginClassifier> OriginClassifier::Create(const OriginRules& rules) {
  OriginClassifier classifier;
  for (const std::string& origin : rules.served_app_origins) {
    Result<url::Url> parsed = url::Url::Parse(origin);
    if (!parsed.ok()) return Error("invalid application origin `" + origin + "`: " + parsed.message());
    classifier.served_.push_back(BaseUrl{parsed->scheme(), parsed->host_text(), parsed->port_number()});
  }
  return classifier;
}

bool OriginClassifier::SameSchemeHostPort(const url::Url& u, const BaseUrl& base) {
  // Host and port are optionals: two absent values are equal, an absent and a present one are not.
  return u.scheme() == base.scheme && u.host_text() == base.host && u.port_number() == base.port;
}

OriginClass OriginClassifier::Classify(const RequestOrigin& origin) const {
  const url::Url* url = origin.url();
  if (!url) return OriginClass::Opaque();
  for (const BaseUrl& base : served_) {
    if (SameSchemeHostPort(*url, base)) return OriginClass::Local();
  }
  return OriginClass::Remote(*url);
}

OriginClass OriginClassifier::Classify(std::string_view serialized_origin) const {
  Result<RequestOrigin> origin = ParseSerializedOrigin(serialized_origin);
  if (!origin.ok()) return OriginClass::Opaque();
  return Classify(*origin);
}

}  // namespace orvane::bridge
