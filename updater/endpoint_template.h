#pragma once
// Filling the template variables of an update endpoint.
//
// The endpoint is taken in its normalised text form, where `{` and `}` in the
// path are printed as %7B and %7D and in the query as written. Eight texts are
// replaced, each everywhere, in this order:
//   %7B%7Bcurrent_version%7D%7D, %7B%7Btarget%7D%7D, %7B%7Barch%7D%7D, %7B%7Bbundle_type%7D%7D,
//   {{current_version}}, {{target}}, {{arch}}, {{bundle_type}}
// The current version is percent-encoded (see EncodeVersionForUrl); the other
// values are inserted as they are. The caller parses the result as a URL.

#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::updater {

struct TemplateValues {
  std::string current_version;  // normal form, not yet encoded
  std::string target;
  std::string arch;
  std::string bundle_type;  // kind name or "unknown"
};

// Bytes below 0x20, 0x7F, `+` and bytes from 0x80 up become `%XX` (upper-case
// hexadecimal); every other byte stays: "1.3.0+7" -> "1.3.0%2B7".
std::string EncodeVersionForUrl(std::string_view version);

std::string FillEndpointTemplate(std::string_view endpoint, const TemplateValues& values);

// The request URL of an endpoint: the filled template parsed as a URL, in
// normalised form. Fails with the URL parser's text.
Result<std::string> FormRequestUrl(std::string_view endpoint, const TemplateValues& values);

}  // namespace orvane::updater
