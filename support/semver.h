#pragma once
// Semantic versions (Semantic Versioning 2.0.0): parsing, precedence and printing.
//
// Parsing is strict: `MAJOR.MINOR.PATCH[-PRE][+BUILD]` with no leading zeros in
// the numbers and numeric pre-release identifiers, identifiers of [0-9A-Za-z-],
// no blanks and no prefix. Failures carry a description of the fault, for example
// "unexpected character 'v' while parsing major version number".
//
// Ordering (operator<=>) is semantic-version precedence with build metadata
// compared last as a tie-break, so that two versions compare equal only when
// they are the same text:
//  - major, minor, patch by value;
//  - a version without pre-release is greater than one with; pre-release
//    identifiers compare one by one (numeric by value, numeric below
//    alphanumeric, alphanumeric by ASCII order, a longer list greater when the
//    shorter is its prefix);
//  - build metadata: empty is less than any; identifiers compare one by one:
//    numeric by value ignoring leading zeros and, at equal value, more digits
//    greater (0 < 00 < 1 < 01); numeric below alphanumeric; alphanumeric by
//    ASCII order; a longer list greater when the shorter is its prefix.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::semver {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // pre-release identifiers joined by dots; empty when none
  std::string build;  // build metadata identifiers joined by dots; empty when none

  static Result<Version> Parse(std::string_view text);

  // Normal form: "1.4.0", "1.4.0-beta.1", "1.4.0-beta.1+7".
  std::string ToString() const;

  bool operator==(const Version&) const = default;
  std::strong_ordering operator<=>(const Version& other) const;
};

// Precedence without the build-metadata tie-break (Semantic Versioning 2.0.0, item 11).
std::strong_ordering ComparePrecedence(const Version& a, const Version& b);

// The tie-break order of build metadata texts on their own.
std::strong_ordering CompareBuildMetadata(std::string_view a, std::string_view b);

}  // namespace orvane::semver
