/*
 * Sends JSON arguments to the path commands through Call and compares each reply, or error text,
 * with the exact expected value. A fake environment supplies the folders and the current
 * directory, so the Windows-style results do not depend on the machine. Most cases sit in one
 * table that a single loop runs against one shared module. The remaining tests cover a failing
 * current directory, a body of raw bytes, an unknown command and the script that the module
 * carries.
 */
#include "families/path/path_family.h"

#include <gtest/gtest.h>

#include "tests/testing/bridge/family_call.h"
#include "tests/testing/families/fake_path_environment.h"

namespace orvane::families {
namespace {

using nlohmann::json;
using testing::Call;

// One call and its outcome. The ok flag decides how expected is read: as JSON on success, so a
// string needs its own quotes and doubled backslashes, and as plain text on failure.
struct Case {
  std::string command;
  std::string body;  // JSON
  bool ok;
  std::string expected;  // JSON text of the reply, or the error text
};

TEST(PathFamilyTest, Commands) {
  // The accepted directory numbers as the error lists them. The cases for 0 and 24, just outside
  // either end, share it.
  const std::string codes = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23";
  // A null path acts like an absent one, and ".." is refused with either separator. "unknown path"
  // means a valid number without a folder here, while 0 and 24 are refused as arguments. resolve
  // starts at D:\work unless an absolute part replaces it, so "C:\x" and "y" give C:\x\y. join
  // ignores the current directory: "a", "b/", "..\c" becomes a\c because ".." cancels b, and an
  // empty list gives ".". normalize keeps a trailing separator, so "a/./b/../c/" ends as a\c\.
  const std::vector<Case> cases = {
      {"resolve_directory", R"({"directory":1})", true, R"("C:\\Users\\ana\\Music")"},
      {"resolve_directory", R"({"directory":1,"path":null})", true, R"("C:\\Users\\ana\\Music")"},
      {"resolve_directory", R"({"directory":14,"path":"s.json"})", true,
       R"("C:\\Users\\ana\\AppData\\Roaming\\test.orvane.desktop\\s.json")"},
      {"resolve_directory", R"({"directory":11,"path":"sub/x"})", true, R"("C:\\Program Files\\Orvane\\sub\\x")"},
      {"resolve_directory", R"({"directory":11,"path":"../x"})", false,
       "invalid args `path` for command `resolve_directory`: cannot traverse directory, rewrite the path without "
       "the use of `../`"},
      {"resolve_directory", R"({"directory":1,"path":"a\\..\\..\\x"})", false,
       "invalid args `path` for command `resolve_directory`: cannot traverse directory, rewrite the path without "
       "the use of `../`"},
      {"resolve_directory", R"({"directory":19})", false, "unknown path"},
      {"resolve_directory", R"({"directory":20,"path":"x"})", false, "unknown path"},
      {"resolve_directory", R"({"directory":22})", false, "unknown path"},
      {"resolve_directory", R"({"directory":6})", false, "unknown path"},  // no Documents here
      {"resolve_directory", R"({"directory":24})", false,
       "invalid args `directory` for command `resolve_directory`: invalid value: 24, expected one of: " + codes},
      {"resolve_directory", R"({"directory":0})", false,
       "invalid args `directory` for command `resolve_directory`: invalid value: 0, expected one of: " + codes},
      {"resolve_directory", R"({"directory":"Audio"})", false,
       "invalid args `directory` for command `resolve_directory`: invalid type: string \"Audio\", expected a base "
       "directory number"},
      {"resolve_directory", R"({"directory":1,"path":7})", false,
       "invalid args `path` for command `resolve_directory`: invalid type: integer `7`, expected a string"},
      {"resolve_directory", R"({})", false,
       "invalid args `directory` for command `resolve_directory`: missing required key directory"},
      {"resolve", R"({"paths":["a"]})", true, R"("D:\\work\\a")"},
      {"resolve", R"({"paths":["C:\\x","y"]})", true, R"("C:\\x\\y")"},
      {"resolve", R"({"paths":[]})", true, R"("D:\\work")"},
      {"resolve", R"({"paths":"a"})", false,
       "invalid args `paths` for command `resolve`: invalid type: string \"a\", expected a sequence"},
      {"resolve", R"({"paths":["a",1]})", false,
       "invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a string"},
      {"join", R"({"paths":["a","b/","..\\c"]})", true, R"("a\\c")"},
      {"join", R"({"paths":[]})", true, R"(".")"},
      {"join", R"({"path":["a"]})", false, "invalid args `paths` for command `join`: missing required key paths"},
      {"normalize", R"({"path":"a/./b/../c/"})", true, R"("a\\c\\")"},
      {"normalize", R"({"path":"x/a\u0000b"})", true, R"("x\\a\u0000b")"},
      {"normalize", R"({"path":null})", false,
       "invalid args `path` for command `normalize`: invalid type: null, expected a string"},
      {"dirname", R"({"path":"C:\\a\\b"})", true, R"("C:\\a")"},
      {"dirname", R"({"path":"C:\\"})", false, "path does not have a parent"},
      {"dirname", R"({"path":"a"})", true, R"("")"},
      {"extname", R"({"path":"archive.tar.gz"})", true, R"("gz")"},
      {"extname", R"({"path":".profile"})", false, "path does not have an extension"},
      {"basename", R"({"path":"C:\\a\\file.txt","ext":".txt"})", true, R"("file")"},
      {"basename", R"({"path":"C:\\a\\file.txt","ext":null})", true, R"("file.txt")"},
      {"basename", R"({"path":"C:\\a\\file.txt"})", true, R"("file.txt")"},
      {"basename", R"({"path":"C:\\"})", false, "path does not have a basename"},
      {"basename", R"({"path":"a","ext":false})", false,
       "invalid args `ext` for command `basename`: invalid type: boolean `false`, expected a string"},
      {"is_absolute", R"({"path":"C:\\x"})", true, "true"},
      {"is_absolute", R"({"path":"C:x"})", true, "false"},
      {"is_absolute", R"({"path":"\\\\?\\C:\\x"})", true, "true"},
      {"is_absolute", R"([])", false,
       "invalid args `path` for command `is_absolute`: expected a JSON object of arguments, found array"},
  };
  const bridge::CommandModule family = families::PathFamily(orvane::testing::FakePathEnvironment());
  for (const Case& c : cases) {
    auto answer = Call(family, c.command, json::parse(c.body));
    // Checked first, since the flag and the data describe an outcome that exists only once the
    // command was recognised and has replied.
    ASSERT_TRUE(answer.handled && answer.answered) << c.command << " " << c.body;
    EXPECT_EQ(answer.ok, c.ok) << c.command << " " << c.body << " -> " << answer.data;
    if (c.ok) {
      // Compared as parsed values, so spacing in the reply does not matter. Error text in the
      // other branch must match character for character.
      EXPECT_EQ(answer.value(), json::parse(c.expected)) << c.command << " " << c.body;
    } else {
      EXPECT_EQ(answer.data, c.expected) << c.command << " " << c.body;
    }
  }
}

TEST(PathFamilyTest, ResolveReportsTheCurrentDirectorysFailure) {
  families::PathEnvironment env = orvane::testing::FakePathEnvironment();
  // Replaces just this one function; the rest of the fake environment stays. The path "a" is
  // relative, so resolve cannot answer without the current directory.
  env.current_dir = [] {
    return Result<std::string>(Error("failed to read current dir: Permission denied (os error 13)"));
  };
  auto answer = Call(families::PathFamily(std::move(env)), "resolve", json::parse(R"({"paths":["a"]})"));
  ASSERT_TRUE(answer.answered);
  EXPECT_FALSE(answer.ok);
  // The failure arrives word for word, without the "invalid args" prefix, because the arguments
  // themselves were fine.
  EXPECT_EQ(answer.data, "failed to read current dir: Permission denied (os error 13)");
}

TEST(PathFamilyTest, RawBytesAndUnknownCommands) {
  const bridge::CommandModule family = families::PathFamily(orvane::testing::FakePathEnvironment());
  // Raw bytes hold no named arguments, so the error names the argument that normalize wanted and
  // says what was found in its place, as the array body in the table above does.
  auto raw = Call(family, "normalize", bridge::RawBytes{"abc"});
  EXPECT_FALSE(raw.ok);
  EXPECT_EQ(raw.data,
            "invalid args `path` for command `normalize`: expected a JSON object of arguments, found raw bytes");
  // A command the family does not know is left unhandled and gets no reply, which differs from a
  // known command that fails.
  auto unknown = Call(family, "format", json::object());
  EXPECT_FALSE(unknown.handled);
  EXPECT_FALSE(unknown.answered);
}

TEST(PathFamilyTest, ScriptGivesTheWindowsSeparatorAndDelimiter) {
  const bridge::CommandModule family = families::PathFamily(orvane::testing::FakePathEnvironment());
  ASSERT_TRUE(family.script.has_value());
  // The raw literal keeps both backslashes, so the script source contains an escaped one, which
  // JavaScript reads as a single backslash.
  EXPECT_NE(family.script->text.find(R"(sep: "\\", delimiter: ";")"), std::string::npos) << family.script->text;
  EXPECT_TRUE(family.script->main_frame_only);
}

}  // namespace
}  // namespace orvane::families
