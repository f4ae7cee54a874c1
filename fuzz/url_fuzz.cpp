// libFuzzer target for the URL code: the URL parser (alone and against a
// base), URL pattern construction and matching, the regular-expression
// translation, the wildcard matcher and percent-decoding. The first input
// byte picks the entry point. Besides crashes, it checks that a parsed URL's
// href parses again to the same href. Built and run by scripts/fuzz (url).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/percent_decode.h"
#include "support/url/js_regex.h"
#include "support/url/url.h"
#include "support/url/url_pattern.h"
#include "support/wildcard.h"

using orvane::url::Url;
using orvane::url::UrlPattern;
using orvane::url::UrlPatternInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: {
      orvane::Result<Url> url = Url::Parse(text);
      if (url.ok()) {
        const std::string href = url->href();
        orvane::Result<Url> again = Url::Parse(href);
        if (!again.ok() || again->href() != href) std::abort();
        (void)url->origin();
      }
      break;
    }
    case 1: {
      static const orvane::Result<Url> base = Url::Parse("https://example.com/a/b?c#d");
      orvane::Result<Url> url = Url::Parse(text, &*base);
      if (url.ok()) (void)url->href();
      break;
    }
    case 2: {
      orvane::Result<UrlPattern> pattern = UrlPattern::Create(text);
      if (pattern.ok()) (void)pattern->Exec(UrlPatternInput(std::string("https://example.com/x/y?z#w")));
      break;
    }
    case 3:
      (void)orvane::url::TranslateJsRegex(text, (data[0] & 8) != 0);
      break;
    case 4: {
      orvane::Result<orvane::wildcard::Pattern> wildcard = orvane::wildcard::Pattern::Compile(text);
      if (wildcard.ok()) (void)wildcard->Matches(text);
      (void)orvane::url::PercentDecodeToUtf8(text);
      break;
    }
  }
  return 0;
}
