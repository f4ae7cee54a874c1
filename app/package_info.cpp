/*
 * Checks the window URLs and the version of a configuration and derives the package information
 * from it, stopping at the first failure.
 */
#include "app/config.h"

namespace orvane::app {
namespace {

// Interim checks until the URL and version parsers are in place.
Status CheckAbsoluteUrl(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos || colon == 0 || colon + 3 >= url.size()) {
    return Error("relative URL without a base");
  }
  return Ok();
}

Result<std::string> NormalVersion(const std::string& text) {
  int dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return Error("unexpected character in version: " + text);
  }
  // `1.3.0` has two dots and passes; `1.3` has one and fails here, while `1.3.0-beta` has already
  // failed at the `-`.
  if (dots != 2) return Error("unexpected end of input while parsing version: " + text);
  return text;
}

}  // namespace

Result<PackageInfo> CheckConfigAndDerivePackage(const Config& config) {
  for (const WindowEntry& w : config.app.windows) ORVANE_RETURN_IF_ERROR(CheckAbsoluteUrl(w.url));
  PackageInfo p;
  p.name = config.product_name.value_or("orvane-desktop");
  ORVANE_ASSIGN_OR_RETURN(p.version, NormalVersion(config.version.value_or("1.3.0")));
  p.authors = "Tarnwick";
  p.description = "Orvane Desktop App";
  p.package_name = "orvane-desktop";
  return p;
}

}  // namespace orvane::app
