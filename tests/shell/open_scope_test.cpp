/*
 * Checks how the `open` setting becomes an address pattern and which addresses it lets through.
 * FromSetting turns the setting into a scope or an error, and Check then answers ok or with a
 * refusal that quotes the pattern. Null and true give the default pattern, false gives one that
 * never matches, and a text gives its own pattern, anchored at both ends.
 */
#include "shell/open_scope.h"

#include <string>

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

using nlohmann::json;

const std::string kDefaultRefusal =
    "Scoped command argument at position 0 was found, but failed regex validation "
    "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+";

struct PatternCase {
  const char* address;
  bool accepted;
};

class DefaultPatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(DefaultPatternTest, AcceptsOnlyTheFourSchemesWithAWordAndMore) {
  // A missing setting and `true` must behave alike, so each address is checked under both.
  for (const json& setting : {json(), json(true)}) {
    auto scope = OpenScope::FromSetting(setting);
    ASSERT_TRUE(scope.ok()) << scope.message();
    Status checked = scope->Check(GetParam().address);
    EXPECT_EQ(checked.ok(), GetParam().accepted) << GetParam().address;
    if (!checked.ok()) {
      EXPECT_EQ(checked.message(), kDefaultRefusal);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DefaultPatternTest,
    ::testing::Values(PatternCase{"https://example.org/", true}, PatternCase{"http://example.org", true},
                      PatternCase{"https://a", false},  // one character after the slashes
                      PatternCase{"https://ab", true}, PatternCase{"mailto:a", false}, PatternCase{"mailto:ab", true},
                      PatternCase{"tel:1", false}, PatternCase{"tel:12", true},
                      PatternCase{"https://\xC3\xA9xample.org", true},  // first host letter non-ASCII
                      PatternCase{"https://\xD0\xBF\xD1\x80", true},    // Cyrillic host
                      PatternCase{"https://a\nb", false},               // line feed after the first word char
                      PatternCase{"https://ab\n", true},                // the line feed is not the one extra
                      PatternCase{"https://a\rb", true},                // only a line feed stops `.`
                      PatternCase{"HTTPS://example.org", false}, PatternCase{"Mailto:someone", false},
                      PatternCase{"ftp://example.org", false}, PatternCase{"file:///etc/passwd", false},
                      PatternCase{"javascript:alert(1)", false}, PatternCase{" https://example.org", false},
                      PatternCase{"https://-x", false}, PatternCase{"https://_x", true},
                      PatternCase{"https://x.y --some-switch", true}, PatternCase{"", false},
                      PatternCase{"https://\xFF\xFE", false}));  // invalid UTF-8 never matches

TEST(OpenScopeTest, FalseRefusesEverythingWithThePatternThatNeverMatches) {
  auto scope = OpenScope::FromSetting(json(false));
  ASSERT_TRUE(scope.ok());
  EXPECT_FALSE(scope->pattern_text().has_value());
  // In the quoted pattern `^` comes after text, where the start of an address can no longer be, so
  // even an empty address is refused.
  for (const char* address : {"https://example.org/", "mailto:someone", ""}) {
    EXPECT_EQ(scope->Check(address).message(),
              "Scoped command argument at position 0 was found, but failed regex validation bridge^");
  }
}

TEST(OpenScopeTest, ATextIsAnchoredAtBothEnds) {
  auto scope = OpenScope::FromSetting(json("https://docs\\.orvane\\.test/.*"));
  ASSERT_TRUE(scope.ok()) << scope.message();
  EXPECT_EQ(*scope->pattern_text(), "^https://docs\\.orvane\\.test/.*$");
  EXPECT_TRUE(scope->Check("https://docs.orvane.test/guide").ok());
  // The permitted address appears only inside the query; the anchor at the start keeps that from
  // counting as a match.
  EXPECT_FALSE(scope->Check("https://evil.test/?https://docs.orvane.test/").ok());
  // `$` is the end of the address, not the place before a final line feed.
  EXPECT_FALSE(scope->Check("https://docs.orvane.test/\n").ok());
  EXPECT_EQ(scope->Check("mailto:someone").message(),
            "Scoped command argument at position 0 was found, but failed regex validation "
            "^https://docs\\.orvane\\.test/.*$");
}

TEST(OpenScopeTest, ATextThatDoesNotCompileNamesTheAnchoredPattern) {
  auto scope = OpenScope::FromSetting(json("https://(unclosed"));
  ASSERT_FALSE(scope.ok());
  EXPECT_EQ(scope.message().rfind("invalid regex ^https://(unclosed$: ", 0), 0u) << scope.message();
  // Being longer than the prefix shows that a reason follows the pattern.
  EXPECT_GT(scope.message().size(), std::string("invalid regex ^https://(unclosed$: ").size());
}

TEST(OpenScopeTest, ASettingOfAnotherKindIsAnError) {
  EXPECT_FALSE(OpenScope::FromSetting(json(3)).ok());
  EXPECT_FALSE(OpenScope::FromSetting(json::array()).ok());
}

TEST(OpenScopeTest, AMegabyteAddressIsDecidedWithoutFault) {
  auto scope = OpenScope::FromSetting(json());
  ASSERT_TRUE(scope.ok());
  // 4 << 20 is 4,194,304 characters after the host. The second address puts the same length in
  // front of the scheme, so it must be refused.
  EXPECT_TRUE(scope->Check("https://example.org/" + std::string(4 << 20, 'a')).ok());
  EXPECT_FALSE(scope->Check(std::string(4 << 20, 'a') + "https://example.org/").ok());
}

}  // namespace
}  // namespace orvane::shell
