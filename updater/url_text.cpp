/*
 * Reduces a parsed URL to its normalised text and scheme, passing parse failures on.
 */
#include "updater/url_text.h"

#include "support/url/url.h"

namespace orvane::updater {

Result<UrlText> ParseUrl(std::string_view text) {
  ORVANE_ASSIGN_OR_RETURN(url::Url url, url::Url::Parse(text));
  return UrlText{url.href(), url.scheme()};
}

}  // namespace orvane::updater
