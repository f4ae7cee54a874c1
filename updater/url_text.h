#pragma once
// The one place where the updater parses URLs: endpoints, templated request
// URLs and artefact addresses all go through ParseUrl, so the updater sees a
// single URL grammar and a single set of failure texts.

#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::updater {

struct UrlText {
  std::string href;    // the normalised text form ("https://example.test/a%7Bb%7D?q={x}")
  std::string scheme;  // lower case, without the colon
};

// Parses an absolute URL by the WHATWG URL standard. Fails with the URL
// parser's text, for example "relative URL without a base" or "invalid port".
Result<UrlText> ParseUrl(std::string_view text);

}  // namespace orvane::updater
