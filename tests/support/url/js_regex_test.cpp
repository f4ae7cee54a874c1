// The JavaScript-to-PCRE2 translation: JavaScript's meaning where the two
// engines differ, and JavaScript's refusals.

#include "support/url/js_regex.h"

#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "support/pcre2_regex.h"

namespace orvane::url {
namespace {

std::optional<regex::Pcre2Regex> CompileJs(const std::string& source, bool ignore_case) {
  Result<TranslatedRegex> translated = TranslateJsRegex(source, ignore_case);
  if (!translated.ok()) return std::nullopt;
  uint32_t flags = PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF;
  if (ignore_case) flags |= PCRE2_CASELESS;
  Result<regex::Pcre2Regex> regex = regex::Pcre2Regex::Compile(translated->pattern, flags);
  EXPECT_TRUE(regex.ok()) << source << " -> " << translated->pattern << ": " << regex.message();
  if (!regex.ok()) return std::nullopt;
  return std::move(regex).value();
}

struct MatchCase {
  const char* source;
  bool ignore_case;
  const char* subject;
  bool matches;
};

TEST(JsRegexTest, KeepsJavaScriptMeaning) {
  const MatchCase cases[] = {
      {"^a$", false, "a\n", false},     // $ is the end of input only
      {"^a.c$", false, "a\nc", false},  // . stops at line terminators
      {"^a.c$", false,
       "a\xE2\x80\xA8"
       "c",
       false},  // ... including U+2028
      {"^a.c$", false,
       "a\xF0\x9F\x98\x80"
       "c",
       true},                                  // and matches a whole code point
      {"^(?s:a.c)$", false, "a\nc", true},     // the s modifier
      {"^[^]$", false, "\n", true},            // [^] is any code point
      {"^[]$", false, "a", false},             // [] is nothing
      {"^\\d+$", false, "\xD9\xA3", false},    // \d is ASCII only
      {"^\\w+$", false, "\xC3\xA9", false},    // \w too
      {"^\\s$", false, "\xC2\xA0", true},      // \s includes U+00A0
      {"^\\s$", false, "\xEF\xBB\xBF", true},  // and U+FEFF
      {"^[[a-z]--a]$", false, "a", false},     // set subtraction
      {"^[[a-z]--a]$", false, "z", true},
      {"^[\\d&&[0-1]]$", false, "1", true},  // set intersection
      {"^[\\d&&[0-1]]$", false, "3", false},
      {"^[\\q{abc|d}]$", false, "abc", true},  // class strings
      {"^[\\q{abc|d}]$", false, "ab", false},
      {"^\\p{Lu}$", false, "\xC3\x89", true},  // property escapes
      {"^\\P{Lu}$", false, "\xC3\x89", false},
      {"^\\p{Script=Greek}$", false, "\xCE\xB1", true},
      {"^[^a]$", true, "A", false},  // complement after case closure
      {"^[^a]$", true, "b", true},
      {"^abc$", true, "ABC", true},
      {"^\\u{1F600}$", false, "\xF0\x9F\x98\x80", true},
      {"^\\uD83D\\uDE00$", false, "\xF0\x9F\x98\x80", true},  // a surrogate pair in escapes
      {"^(a)|\\1b$", false, "b", true},                       // a group that did not take part matches empty
      {"^(?<x>a)\\k<x>$", false, "aa", true},
      {"^\\k<x>(?<x>a)$", false, "a", true},  // a forward reference
      {"^a{2,3}$", false, "aaaa", false},
      {"^\\/\\.$", false, "/.", true},
      {"^\\x41\\cJ$", false, "A\n", true},
  };
  for (const MatchCase& c : cases) {
    std::optional<regex::Pcre2Regex> regex = CompileJs(c.source, c.ignore_case);
    ASSERT_TRUE(regex.has_value()) << c.source;
    EXPECT_EQ(regex->Matches(c.subject), c.matches) << c.source << " on " << c.subject;
  }
}

TEST(JsRegexTest, RefusesWhatJavaScriptRefuses) {
  const char* const invalid[] = {
      "(?R)",
      "\\H",
      "\\m",
      "a{",
      "a}",
      "]",
      "*a",
      "a**",
      "(?=a)*",
      "\\1",
      "(a)\\2",
      "\\k<x>",
      "(?<x>a)(?<x>b)",
      "[a-]",
      "[z-a]",
      "[a&&&b]",
      "[^\\q{ab}]",
      "a{2,1}",
      "(",
      ")",
      "\\p{Nope}",
      "\\u{110000}",
      "\\00",
      "[a--]",
      "(?ii:a)",
      "(?q:a)",
      "\\",
  };
  for (const char* source : invalid) {
    Result<TranslatedRegex> translated = TranslateJsRegex(source, false);
    EXPECT_FALSE(translated.ok()) << source << " -> " << (translated.ok() ? translated->pattern : "");
    if (!translated.ok()) EXPECT_EQ(translated.message().rfind("invalid regular expression: ", 0), 0u);
  }
}

TEST(JsRegexTest, RefusesEmptyIterations) {
  // JavaScript refuses an optional iteration that matches nothing, so the
  // group stays unset; the second group below therefore never captures "".
  std::optional<regex::Pcre2Regex> regex = CompileJs("^(.*)(.*)?$", false);
  ASSERT_TRUE(regex.has_value());
  std::optional<regex::Pcre2Regex::Captures> captures = regex->Match("foobar");
  ASSERT_TRUE(captures.has_value());
  EXPECT_EQ((*captures)[*regex->GroupNumber("g1")], "foobar");
  EXPECT_EQ((*captures)[*regex->GroupNumber("g2")], std::nullopt);

  std::optional<regex::Pcre2Regex> star = CompileJs("^(?:a|())*$", false);
  ASSERT_TRUE(star.has_value());
  captures = star->Match("aa");
  ASSERT_TRUE(captures.has_value());
  EXPECT_EQ((*captures)[*star->GroupNumber("g1")], std::nullopt);
  EXPECT_TRUE(star->Matches(""));
}

TEST(JsRegexTest, KeepsGroupNumbers) {
  Result<TranslatedRegex> translated = TranslateJsRegex("^(a)(?:b)(?<n>c)(?=(d))$", false);
  ASSERT_TRUE(translated.ok());
  EXPECT_EQ(translated->capture_count, 3u);
  std::optional<regex::Pcre2Regex> regex = CompileJs("^(a)(?:b)(?<n>c)(?=(d))", false);
  ASSERT_TRUE(regex.has_value());
  std::optional<regex::Pcre2Regex::Captures> captures = regex->Match("abcd");
  ASSERT_TRUE(captures.has_value());
  const auto group = [&](const char* name) { return (*captures)[*regex->GroupNumber(name)]; };
  EXPECT_EQ(group("g1"), "a");
  EXPECT_EQ(group("g2"), "c");
  EXPECT_EQ(group("g3"), "d");
}

}  // namespace
}  // namespace orvane::url
