#include "support/windows_cmdline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvane::windows_cmdline {
namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> expected;
};

class SplitArgumentsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTest, ReadsArgumentsByTheWindowsRules) {
  EXPECT_EQ(SplitArguments(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitArgumentsTest,
    ::testing::Values(
        // Blanks.
        SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"a", {"a"}}, SplitCase{"  a \t b  ", {"a", "b"}},
        SplitCase{"a\nb", {"a\nb"}},  // only space and tab separate
        // The documented examples of the C runtime's rules.
        SplitCase{R"("abc" d e)", {"abc", "d", "e"}}, SplitCase{R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
        SplitCase{R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}}, SplitCase{R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        SplitCase{R"(a"b"" c d)", {R"(ab" c d)"}},
        // Backslashes before quotes, and elsewhere.
        SplitCase{R"(\")", {R"(")"}}, SplitCase{R"(\\")", {R"(\)"}}, SplitCase{R"(\\\\" x")", {R"(\\ x)"}},
        SplitCase{R"(C:\dir\ "C:\dir two\\")", {R"(C:\dir\)", R"(C:\dir two\)"}},
        SplitCase{R"(trailing\)", {R"(trailing\)"}},
        // Empty and doubled quotes.
        SplitCase{R"("" "")", {"", ""}}, SplitCase{R"("" """)", {"", R"(")"}},
        SplitCase{R"("this is """all""" in the same argument")", {R"(this is "all" in the same argument)"}},
        SplitCase{R"("a""")", {R"(a")"}}, SplitCase{R"("a"" a)", {R"(a" a)"}},
        SplitCase{R"(a""b)", {"ab"}},  // outside quotes a pair opens and closes
        SplitCase{R"("open to the end)", {"open to the end"}}, SplitCase{R"(x ")", {"x", ""}},
        // The installer property the hand-off builds for msiexec.
        SplitCase{R"(LAUNCHAPPARGS="--tab ""two words""")", {R"(LAUNCHAPPARGS=--tab "two words")"}},
        SplitCase{R"(LAUNCHAPPARGS="")", {"LAUNCHAPPARGS="}},
        // Bytes beyond ASCII pass through.
        SplitCase{"\"gr\xC3\xBC\xC3\x9F dich\" \xE2\x82\xAC", {"gr\xC3\xBC\xC3\x9F dich", "\xE2\x82\xAC"}}));

struct QuoteCase {
  const char* argument;
  const char* quoted;
};

class QuoteArgumentTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteArgumentTest, QuotesOnlyWhatNeedsItAndReadsBack) {
  const std::string argument = GetParam().argument;
  EXPECT_EQ(QuoteArgument(argument), GetParam().quoted);
  EXPECT_EQ(SplitArguments(QuoteArgument(argument)), std::vector<std::string>{argument});
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuoteArgumentTest,
    ::testing::Values(QuoteCase{"plain", "plain"}, QuoteCase{R"(C:\Temp\setup.msi)", R"(C:\Temp\setup.msi)"},
                      QuoteCase{R"(a\"b)", R"("a\\\"b")"}, QuoteCase{"", R"("")"},
                      QuoteCase{"two words", R"("two words")"}, QuoteCase{"tab\there", "\"tab\there\""},
                      QuoteCase{R"(C:\Users\Ada Lovelace\AppData\Local\Temp\x.msi)",
                                R"("C:\Users\Ada Lovelace\AppData\Local\Temp\x.msi")"},
                      QuoteCase{R"(say "hi")", R"("say \"hi\"")"}, QuoteCase{R"(ends in \ )", R"("ends in \ ")"},
                      QuoteCase{R"(dir with blank\)", R"("dir with blank\\")"},
                      QuoteCase{R"(x\\" y)", R"("x\\\\\" y")"}));

// Any list of arguments survives quoting, joining with blanks and splitting.
TEST(QuoteArgumentTest, RoundTripsArbitraryArgumentLists) {
  std::mt19937 rng(20240607);
  const std::string alphabet = std::string("ab \t\"\\=-\n", 9) + std::string("\xC3\xA9", 2);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> args(rng() % 5);
    for (std::string& arg : args) {
      const std::size_t length = rng() % 8;
      for (std::size_t i = 0; i < length; ++i) arg += alphabet[rng() % alphabet.size()];
    }
    std::string line;
    for (const std::string& arg : args) line += (line.empty() ? "" : " ") + QuoteArgument(arg);
    // An empty first argument quotes to "" and must not vanish at the start of the line.
    ASSERT_EQ(SplitArguments(line), args) << "line: [" << line << "]";
  }
}

}  // namespace
}  // namespace orvane::windows_cmdline
