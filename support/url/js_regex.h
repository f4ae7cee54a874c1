#pragma once
// Translation of JavaScript regular expressions, as URL patterns write them
// (the `v` flag, and `i` for case-insensitive patterns), into PCRE2 patterns
// with the same meaning.
//
// The translation parses the whole JavaScript syntax and rejects what
// JavaScript rejects in this mode (unknown escapes such as "\m", lone "{",
// "(?R)", quantified lookarounds, backreferences to missing groups), so a
// pattern that JavaScript would refuse never reaches PCRE2. Character
// classes, including the set operations of the `v` flag ("--", "&&", nested
// classes, "\q{...}") and property escapes, are computed with ICU sets and
// written out as explicit code point ranges; `.`, `\d`, `\w`, `\s` keep their
// JavaScript definitions. The result must be compiled with PCRE2_UTF,
// PCRE2_DOLLAR_ENDONLY and PCRE2_MATCH_UNSET_BACKREF (plus PCRE2_CASELESS
// for `i`). JavaScript capture group N becomes the PCRE2 group named "gN";
// PCRE2's own numbers may differ, as the translation adds groups of its own.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::url {

struct TranslatedRegex {
  std::string pattern;         // PCRE2 syntax
  uint32_t capture_count = 0;  // JavaScript capture groups, named "g1".."gN"
};

// `source` is UTF-8. Errors read "invalid regular expression: " and the reason.
Result<TranslatedRegex> TranslateJsRegex(std::string_view source, bool ignore_case);

}  // namespace orvane::url
