#pragma once
// Compiling one URL pattern component: pattern string -> part list ->
// regular expression (translated to PCRE2) and normalised pattern string.

#include <string_view>

#include "support/result.h"
#include "support/url/pattern_string.h"
#include "support/url/url_pattern.h"

namespace orvane::url::pattern {

Result<UrlPattern::CompiledComponent> CompileComponent(std::string_view input, const EncodingCallback& encode,
                                                       const Options& options);

// True when the protocol component matches any special scheme.
bool MatchesSpecialScheme(const UrlPattern::CompiledComponent& protocol);

}  // namespace orvane::url::pattern
