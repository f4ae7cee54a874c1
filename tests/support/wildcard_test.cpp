#include "support/wildcard.h"

#include <gtest/gtest.h>

namespace orvane::wildcard {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(WildcardPatternTest, MatchesWholeLabel) {
  const WildcardCase cases[] = {
      {"main", "main", true},
      {"main", "Main", false},   // case-sensitive
      {"main", "main2", false},  // the whole label must match
      {"main", "xmain", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"win-*", "win-", true},
      {"win-*", "win-42", true},
      {"win-*", "wi", false},
      {"*-view", "a-view", true},
      {"*-view", "a-view-2", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "a-b-b-c", true},
      {"a*b*c", "a-b-c-d", false},
      {"**x", "x", true},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"?", "\xC3\xA9", true},  // one character, two bytes
      {"w?n", "win", true},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]x", "dx", true},
      {"[!a-c]x", "ax", false},
      {"[]a]", "]", true},  // "]" first in a set is a member
      {"[!]]", "]", false},
      {"[a-]", "-", true},  // "-" last in a set is a member
      {"file.[0-9][0-9]", "file.42", true},
      {"file.[0-9][0-9]", "file.4x", false},
      {"a.b", "axb", false},  // no regular-expression meaning
      {"(x)+", "(x)+", true},
  };
  for (const WildcardCase& c : cases) {
    Result<Pattern> pattern = Pattern::Compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.message();
    EXPECT_EQ(pattern->Matches(c.text), c.matches) << "pattern " << c.pattern << " text " << c.text;
  }
}

TEST(WildcardPatternTest, RejectsMalformedSets) {
  EXPECT_EQ(Pattern::Compile("[abc").message(), "unclosed [ in wildcard pattern");
  EXPECT_EQ(Pattern::Compile("x[!").message(), "unclosed [ in wildcard pattern");
  EXPECT_EQ(Pattern::Compile("[z-a]").message(), "invalid range in wildcard pattern");
}

TEST(WildcardPatternTest, ManyStarsStayFast) {
  // A pattern that makes naive backtracking exponential.
  Result<Pattern> pattern = Pattern::Compile("a*a*a*a*a*a*a*a*a*a*b");
  ASSERT_TRUE(pattern.ok());
  EXPECT_FALSE(pattern->Matches(std::string(5000, 'a')));
}

}  // namespace
}  // namespace orvane::wildcard
