/*
 * Semantic versions are parsed, printed and ordered here, with exact error texts for malformed
 * input. The parsing tests use tables that pair a text with its printed form or its error. The
 * ordering tests hand sorted lists to ExpectIncreasing, which parses each text through V and
 * compares every pair, so a list proves a complete order and not just its neighbours. The last
 * test separates precedence, which ignores build metadata, from the full `<=>` order, which uses
 * it to break ties.
 */
#include "support/semver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::semver {
namespace {

struct ParseCase {
  std::string text;
  // The printed form in the first test, the error message in the second.
  std::string printed_or_error;
};

TEST(SemverTest, ParsesAndPrintsNormalForm) {
  // Leading zeros are allowed in build metadata (`+01`, `build.007`) and in an identifier that
  // also has letters (`0a`), but `-01` is refused in the next test. The largest number here is
  // 2^64 - 1; one more is refused there too.
  const std::vector<ParseCase> cases = {
      {"1.3.0", "1.3.0"},
      {"0.0.0", "0.0.0"},
      {"1.4.0-beta.1", "1.4.0-beta.1"},
      {"1.4.0-beta.1+build.007", "1.4.0-beta.1+build.007"},
      {"1.3.0+01", "1.3.0+01"},
      {"1.3.0-0a.x-y", "1.3.0-0a.x-y"},
      {"18446744073709551615.0.0", "18446744073709551615.0.0"},
  };
  for (const auto& c : cases) {
    const auto version = Version::Parse(c.text);
    // ASSERT rather than EXPECT, because the next line reads the version and there is none after a
    // failed parse.
    ASSERT_TRUE(version.ok()) << c.text << ": " << version.message();
    EXPECT_EQ(version->ToString(), c.printed_or_error) << c.text;
  }
  const auto version = Version::Parse("10.20.30-rc.1+exp.sha.5114f85");
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(version->major, 10u);
  EXPECT_EQ(version->minor, 20u);
  EXPECT_EQ(version->patch, 30u);
  EXPECT_EQ(version->pre, "rc.1");
  EXPECT_EQ(version->build, "exp.sha.5114f85");
}

TEST(SemverTest, RefusesMalformedTextsWithADescription) {
  // The message names the part being read and the first character that does not fit. A multi-byte
  // character is shown whole, control characters are shown as escapes. The explicit length of 6
  // keeps the NUL in the text, which would otherwise be plain `1.2.3`.
  const std::vector<ParseCase> cases = {
      {"", "empty string, expected a semver version"},
      {"1", "unexpected end of input while parsing major version number"},
      {"1.2", "unexpected end of input while parsing minor version number"},
      {"1.2.", "unexpected end of input while parsing patch version number"},
      {"v1.2.3", "unexpected character 'v' while parsing major version number"},
      {"1..3", "unexpected character '.' while parsing minor version number"},
      {"1.2a.3", "unexpected character 'a' after minor version number"},
      {"01.2.3", "invalid leading zero in major version number"},
      {"1.02.3", "invalid leading zero in minor version number"},
      {"1.2.03", "invalid leading zero in patch version number"},
      {"18446744073709551616.0.0", "value of major version number exceeds u64::MAX"},
      {"1.2.3-01", "invalid leading zero in pre-release identifier"},
      {"1.2.3-a.01", "invalid leading zero in pre-release identifier"},
      {"1.2.3-", "empty identifier segment in pre-release identifier"},
      {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
      {"1.2.3-a.", "empty identifier segment in pre-release identifier"},
      {"1.2.3+", "empty identifier segment in build metadata"},
      {"1.2.3+a..b", "empty identifier segment in build metadata"},
      {"1.2.3 ", "unexpected character ' ' after patch version number"},
      {"1.2.3-a b", "unexpected character ' ' after pre-release identifier"},
      {"1.2.3+a_b", "unexpected character '_' after build metadata"},
      {"1.2.3\n", "unexpected character '\\n' after patch version number"},
      {std::string("1.2.3\0", 6), "unexpected character '\\0' after patch version number"},
      {"1.2.3\x7f", "unexpected character '\\u{7f}' after patch version number"},
      {"1.2.3'", "unexpected character '\\'' after patch version number"},
      {"1.2.3\xc3\xa9", "unexpected character '\xc3\xa9' after patch version number"},
      {"1.2.3\xc2\x85", "unexpected character '\\u{85}' after patch version number"},
      // Bytes that do not start well-formed UTF-8 (a lone continuation byte, a
      // cut-off sequence, an overlong form) show as U+FFFD.
      {"1.2.3\x80", "unexpected character '\xef\xbf\xbd' after patch version number"},
      {"1.2.3\xc3", "unexpected character '\xef\xbf\xbd' after patch version number"},
      {"1.2.3\xc0\x80", "unexpected character '\xef\xbf\xbd' after patch version number"},
      {"=1.2.3", "unexpected character '=' while parsing major version number"},
  };
  for (const auto& c : cases) {
    const auto version = Version::Parse(c.text);
    ASSERT_FALSE(version.ok()) << c.text;
    EXPECT_EQ(version.message(), c.printed_or_error) << c.text;
  }
}

Version V(const std::string& text) {
  auto version = Version::Parse(text);
  EXPECT_TRUE(version.ok()) << text;
  // A text that does not parse is reported as a failure and replaced by a default Version, so the
  // remaining pairs are still compared.
  return version.ok() ? *version : Version{};
}

// Each list is in strictly increasing order; every pair is checked both ways.
void ExpectIncreasing(const std::vector<std::string>& texts) {
  // Runs over the full square, including each text against itself: twelve texts give 144
  // comparisons. Both directions matter, since an order could be right for a < b and wrong for b >
  // a.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      const auto order = V(texts[i]) <=> V(texts[j]);
      if (i < j) EXPECT_TRUE(order < 0) << texts[i] << " < " << texts[j];
      if (i > j) EXPECT_TRUE(order > 0) << texts[i] << " > " << texts[j];
      if (i == j) EXPECT_TRUE(order == 0) << texts[i];
    }
  }
}

TEST(SemverTest, OrdersByPrecedence) {
  // Numeric identifiers compare as numbers (beta.2 before beta.11) and rank below those with
  // letters (alpha.1 before alpha.beta). A longer list ranks above its own prefix, and a release
  // above its pre-releases.
  ExpectIncreasing({"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
                    "1.0.0-rc.1", "1.0.0", "1.0.1", "1.9.0", "1.10.0", "2.0.0"});
  // The 20-digit identifier is larger than 2^64 - 1, so numeric identifiers cannot be compared by
  // converting them to 64 bits. Letters follow ASCII order, capitals first.
  ExpectIncreasing({"1.0.0-2", "1.0.0-10", "1.0.0-99999999999999999999", "1.0.0-A", "1.0.0-a"});
}

TEST(SemverTest, BreaksTiesWithBuildMetadata) {
  // Numbers compare by value first and by leading zeros second: 1, then 01, then 2. So 01 sits
  // between 1 and 2 and is equal to neither.
  ExpectIncreasing({"1.3.0", "1.3.0+0", "1.3.0+00", "1.3.0+1", "1.3.0+01", "1.3.0+2", "1.3.0+10", "1.3.0+10.0",
                    "1.3.0+A", "1.3.0+a", "1.3.0+a.0", "1.3.0+a.b"});
  // Pre-release still ranks before build metadata.
  ExpectIncreasing({"1.3.0-beta.1+99", "1.3.0", "1.3.0+1", "1.3.1-alpha"});
}

TEST(SemverTest, PrecedenceAloneIgnoresBuildMetadata) {
  // The `<=>` order puts these two apart; by precedence alone they are equal.
  EXPECT_TRUE(ComparePrecedence(V("1.3.0+2"), V("1.3.0")) == 0);
  EXPECT_TRUE(CompareBuildMetadata("", "0") < 0);
  EXPECT_TRUE(CompareBuildMetadata("0", "00") < 0);
  // Digits rank below letters whatever the size of the number.
  EXPECT_TRUE(CompareBuildMetadata("99", "a") < 0);
}

}  // namespace
}  // namespace orvane::semver
