/*
 * Decides whether a command request comes from the application's own pages. Create parses the
 * served origins once, so that classifying compares only schemes, hosts, ports and labels. The
 * text overload of Classify parses its input and passes the result to the URL overload, which runs
 * its tests in turn, returns Local at the first hit and otherwise Remote.
 */
#include "bridge/origin_class.h"

namespace orvane::bridge {

Result<OriginClassifier> OriginClassifier::Create(OriginRules rules) {
  OriginClassifier classifier;
  classifier.protocol_domain_ = rules.app_scheme + ".localhost";
  for (const std::string& origin : rules.served_app_origins) {
    Result<url::Url> parsed = url::Url::Parse(origin);
    // One bad origin fails the whole creation, so no classifier exists with part of its list.
    if (!parsed.ok()) return Error("invalid application origin `" + origin + "`: " + parsed.message());
    classifier.served_.push_back(BaseUrl{parsed->scheme(), parsed->host_text(), parsed->port_number()});
  }
  classifier.registered_schemes_ = std::move(rules.registered_schemes);
  return classifier;
}

bool OriginClassifier::SameSchemeHostPort(const url::Url& u, const BaseUrl& base) const {
  return u.scheme() == base.scheme && u.host_text() == base.host && u.port_number() == base.port;
}

OriginClass OriginClassifier::Classify(const url::Url& request_url) const {
  const bool https = request_url.scheme() == "https";
  const std::string_view protocol_scheme = https ? "https" : "http";
  const bool has_domain = request_url.host_kind() == url::HostKind::kDomain && request_url.host_text().has_value();

  // 1. The protocol URL's scheme and domain; the port is not compared.
  if (request_url.scheme() == protocol_scheme && has_domain && *request_url.host_text() == protocol_domain_) {
    return OriginClass::Local();
  }
  // 2. Scheme, host and port of a base URL: the protocol URL, then the forms
  //    the engine serves the application's origin in.
  const BaseUrl protocol{std::string(protocol_scheme), protocol_domain_, std::nullopt};
  if (SameSchemeHostPort(request_url, protocol)) return OriginClass::Local();
  for (const BaseUrl& base : served_) {
    if (SameSchemeHostPort(request_url, base)) return OriginClass::Local();
  }
  // 3. A first label naming a registered custom scheme.
  if (has_domain && request_url.scheme() == protocol_scheme) {
    const std::string& domain = *request_url.host_text();
    // For `foo.example` the label is `foo`; without a dot, find gives npos and substr keeps the
    // whole domain.
    const std::string_view first_label = std::string_view(domain).substr(0, domain.find('.'));
    for (const std::string& scheme : registered_schemes_) {
      if (first_label == scheme) return OriginClass::Local();
    }
  }
  return OriginClass::Remote(request_url);
}

OriginClass OriginClassifier::Classify(std::string_view request_url) const {
  Result<url::Url> parsed = url::Url::Parse(request_url);
  if (!parsed.ok()) return OriginClass::Remote(std::nullopt);
  return Classify(*parsed);
}

}  // namespace orvane::bridge
