#pragma once
// Domain to ASCII for URL hosts: UTS #46 processing through ICU with the
// settings the URL standard uses for a non-strict parse (CheckHyphens off,
// CheckBidi and CheckJoiners on, UseSTD3ASCIIRules off, nontransitional
// processing, no DNS length checks).

#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::url {

// `domain` must be well-formed UTF-8. An all-ASCII domain is only lower-cased;
// anything else goes through UTS #46 ToASCII. Fails with "invalid domain"
// when UTS #46 reports an error and "empty host" when the result is empty.
Result<std::string> DomainToAscii(std::string_view domain);

}  // namespace orvane::url
