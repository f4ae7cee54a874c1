#pragma once
// Canonicalisation of URL pattern components through the URL parser: the
// encoding callbacks of pattern compilation and the processing of inputs.
// Each fails with "invalid <component>" when the URL parser refuses the text.

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::url::pattern {

Result<std::string> CanonicalizeProtocol(std::string_view value);
Result<std::string> CanonicalizeUsername(std::string_view value);
Result<std::string> CanonicalizePassword(std::string_view value);
Result<std::string> CanonicalizeHostname(std::string_view value);
Result<std::string> CanonicalizeIPv6Hostname(std::string_view value);
Result<std::string> CanonicalizePort(std::string_view value, std::optional<std::string_view> protocol);
Result<std::string> CanonicalizePathname(std::string_view value);
Result<std::string> CanonicalizeOpaquePathname(std::string_view value);
Result<std::string> CanonicalizeSearch(std::string_view value);
Result<std::string> CanonicalizeHash(std::string_view value);

}  // namespace orvane::url::pattern
