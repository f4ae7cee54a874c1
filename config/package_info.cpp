/*
 * Derives the package metadata from a configuration, stopping at the first window URL that does
 * not parse, then at a version that does not; a missing name or version gets a default, the other
 * fields are fixed.
 */
#include "config/config.h"
#include "support/semver.h"
#include "support/url/url.h"

namespace orvane::config {

Result<PackageInfo> CheckConfigAndDerivePackage(const Config& config) {
  for (const WindowEntry& w : config.app.windows) {
    auto url = url::Url::Parse(w.url);
    if (!url) return Error("invalid window url `" + w.url + "`: " + url.message());
  }
  auto version = semver::Version::Parse(config.version.value_or("0.0.0"));
  if (!version) return version.error();
  PackageInfo p;
  p.name = config.product_name.value_or("orvane-desktop");
  p.version = version->ToString();
  p.authors = "Tarnwick";
  p.description = "Orvane Desktop App";
  p.package_name = "orvane-desktop";
  return p;
}

}  // namespace orvane::config
