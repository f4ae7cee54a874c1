/*
 * Sorts request URLs into Local and Remote by comparing them with origins parsed once in Create.
 * Both Classify overloads end in the same comparison, so text and parsed URLs follow one rule, and
 * with no served origins every request is Remote.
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

// Host and port are optional in the base, so an absent one equals only another absent one.
bool OriginClassifier::SameSchemeHostPort(const url::Url& u, const BaseUrl& base) {
  return u.scheme() == base.scheme && u.host_text() == base.host && u.port_number() == base.port;
}

OriginClass OriginClassifier::Classify(const url::Url& request_url) const {
  for (const BaseUrl& base : served_) {
    if (SameSchemeHostPort(request_url, base)) return OriginClass::Local();
  }
  return OriginClass::Remote(request_url);
}

OriginClass OriginClassifier::Classify(std::string_view request_url) const {
  Result<url::Url> parsed = url::Url::Parse(request_url);
  if (!parsed.ok()) return OriginClass::Remote(std::nullopt);
  return Classify(*parsed);
}

}  // namespace orvane::bridge
