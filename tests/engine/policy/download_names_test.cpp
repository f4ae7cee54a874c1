/*
 * Checks how a suggested download name becomes one plain file name, and how a free path is then
 * chosen for such a name. Sanitizing runs over a parameter table, where each row is held to its
 * exact result and to a few general rules. The path tests hand in a callback that says whether a
 * path exists, so the test alone decides which paths are taken.
 */
#include "engine/policy/download_names.h"

#include <set>

#include <gtest/gtest.h>

namespace orvane::engine {
namespace {

// The count constructor of std::string repeats a single byte, so a two-byte UTF-8 character needs
// this loop.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct NameCase {
  const char* name;
  std::string suggested;
  std::string expected;
};

class SanitizeDownloadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SanitizeDownloadNameTest, GivesOnePlainName) {
  const NameCase& c = GetParam();
  std::string out = engine::SanitizeDownloadName(c.suggested);
  EXPECT_EQ(out, c.expected);
  EXPECT_EQ(out.find('/'), std::string::npos);
  EXPECT_NE(out.front(), '.');
  EXPECT_LE(out.size(), 255u);
}

// With slashes replaced and leading dots dropped, "../../etc/passwd" ends as "_.._etc_passwd". The
// limit is 255 bytes: 252 letters plus ".gz" fill it exactly, while 127 two-byte characters stop
// at 254, because a 128th would end at byte 256.
INSTANTIATE_TEST_SUITE_P(
    Names, SanitizeDownloadNameTest,
    ::testing::Values(NameCase{"Plain", "report.pdf", "report.pdf"},
                      NameCase{"KeepsSpacesInside", "annual report 2026.pdf", "annual report 2026.pdf"},
                      NameCase{"Slashes", "../../etc/passwd", "_.._etc_passwd"},
                      NameCase{"Backslashes", "..\\..\\boot.ini", "_.._boot.ini"},
                      NameCase{"AbsolutePath", "/etc/shadow", "_etc_shadow"},
                      NameCase{"HiddenFile", ".bashrc", "bashrc"}, NameCase{"ManyLeadingDots", "...profile", "profile"},
                      NameCase{"Dot", ".", "download"}, NameCase{"DotDot", "..", "download"},
                      NameCase{"Empty", "", "download"}, NameCase{"OnlySpaces", "   ", "download"},
                      NameCase{"SurroundingSpaces", "  notes.txt  ", "notes.txt"},
                      NameCase{"ControlCharacters", std::string("a\nb\tc\x01\x7f.txt"), "abc.txt"},
                      NameCase{"Utf8Kept", "r\xC3\xA9sum\xC3\xA9.txt", "r\xC3\xA9sum\xC3\xA9.txt"},
                      NameCase{"LongKeepsExtension", std::string(300, 'a') + ".tar.gz", std::string(252, 'a') + ".gz"},
                      NameCase{"LongCutsOnCharacterBoundary", Repeat("\xC3\xA9", 200), Repeat("\xC3\xA9", 127)}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(UniqueDownloadPathTest, NeverNamesATakenPath) {
  struct Case {
    const char* name;
    std::set<std::string> taken;
    std::string file;
    std::optional<std::string> expected;
  };
  // The number goes before the last dot, and the lowest free one from 1 up is used, even when a
  // higher one is taken.
  const Case cases[] = {
      {"Free", {}, "a.txt", "/d/a.txt"},
      {"TakenOnce", {"/d/a.txt"}, "a.txt", "/d/a (1).txt"},
      {"TakenTwice", {"/d/a.txt", "/d/a (1).txt"}, "a.txt", "/d/a (2).txt"},
      {"GapIsUsed", {"/d/a.txt", "/d/a (2).txt"}, "a.txt", "/d/a (1).txt"},
      {"NoExtension", {"/d/README"}, "README", "/d/README (1)"},
      {"LastDotOnly", {"/d/x.tar.gz"}, "x.tar.gz", "/d/x.tar (1).gz"},
  };
  for (const Case& c : cases) {
    auto exists = [&](const std::string& path) { return c.taken.count(path) != 0; };
    EXPECT_EQ(engine::UniqueDownloadPath("/d", c.file, exists), c.expected) << c.name;
  }
}

TEST(UniqueDownloadPathTest, GivesUpWhenEveryNameIsTaken) {
  // With a callback that reports every path as taken, the search has to end by itself and return
  // no path.
  EXPECT_EQ(engine::UniqueDownloadPath("/d", "a.txt", [](const std::string&) { return true; }), std::nullopt);
}

TEST(UniqueDownloadPathTest, ANumberedLongNameStaysWithinTheLimit) {
  const std::string name = std::string(251, 'n') + ".txt";  // 255 bytes
  auto path = engine::UniqueDownloadPath("/d", name, [&](const std::string& p) { return p == "/d/" + name; });
  ASSERT_TRUE(path);
  // The 3 is the length of "/d/"; the limit holds for the file name, not the path. Adding " (1)"
  // costs 4 bytes, so the stem shrinks from 251 to 247 letters.
  EXPECT_EQ(path->size(), 3 + 255u);
  EXPECT_EQ(path->substr(path->size() - 8), " (1).txt");
}

}  // namespace
}  // namespace orvane::engine
