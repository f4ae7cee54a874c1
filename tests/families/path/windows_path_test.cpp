/*
 * Pins down Windows path handling done purely on text, so it gives the same results on any system.
 * Join and Normalize tidy paths, Resolve works from a given current directory, and Push and
 * AppendComponent are the two ways of adding to a path. SimplifyVerbatim removes a "\\?\" prefix
 * where the path keeps its meaning, and its effect shows in the results of Join, Normalize,
 * Resolve and Dirname. The functions that return a Result fail with a fixed text when the wanted
 * part is absent. The tables are lists of input and expected output, and failure messages put « »
 * around inputs so that empty ones can be seen.
 */
#include "families/path/windows_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::families::windows_path {
namespace {

struct JoinCase {
  std::vector<std::string> paths;
  std::string expected;
};

TEST(WindowsPathTest, Join) {
  // The arguments are strung together with separators and the result is normalized, so a later
  // root or drive never starts the path afresh. An empty first argument still contributes its
  // separator, which makes {"", "a"} rooted. When nothing is left, as with {"a", ".."}, the answer
  // is ".", whereas Normalize gives an empty string for "a/..".
  const std::vector<JoinCase> cases = {
      {{"a", "b/", "..\\c"}, "a\\c"},
      {{}, "."},
      {{"."}, "."},
      {{"a", ".."}, "."},
      {{"C:\\", "Users", "ana"}, "C:\\Users\\ana"},
      {{"C:/x/", "/y"}, "C:\\x\\y"},  // no replacement: "/y" is appended
      {{"a", "C:\\b"}, "a\\C:\\b"},   // nor by a drive in the middle
      {{"..", "..", "a"}, "a"},
      {{"a//b", "c\\\\d"}, "a\\b\\c\\d"},
      {{"\\\\server\\share", "x"}, "\\\\server\\share\\x"},
      {{"\\\\?\\C:\\dir", "file"}, "C:\\dir\\file"},
      {{"\\\\?\\C:\\dir", "CON"}, "\\\\?\\C:\\dir\\CON"},
      // Separate arguments even when one is empty: "" becomes "\".
      {{"a", ""}, "a"},
      {{"", "a"}, "\\a"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& p : c.paths) shown += "«" + p + "» ";
    EXPECT_EQ(Join(c.paths), c.expected) << shown;
  }
}

TEST(WindowsPathTest, Normalize) {
  // Components are handled from left to right: in "a/./b/../c/" the "." is skipped, ".." takes
  // back b, and the trailing separator is kept, leaving "a\c\". A ".." with nothing before it is
  // dropped, as in "../a", but a path that is just ".." stays. At a root it cannot climb further,
  // so "C:/a/../../b" ends at "C:\b". A share prefix always has a root, which is why
  // "\\server\share" gains a separator.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/./b/../c/", "a\\c\\"},
      {".", "."},
      {"..", ".."},
      {"", ""},
      {"../a", "a"},
      {"../../a/b/..", "a"},
      {"./", ""},
      {"a/..", ""},
      {"C:/a/../../b", "C:\\b"},
      {"C:\\", "C:\\"},  // the root's separator is not doubled by the trailing-separator rule
      {"C:\\a\\", "C:\\a\\"},
      {"/", "\\"},
      {"\\a\\.\\b", "\\a\\b"},
      {"C:a\\..\\b", "C:b"},  // drive-relative stays drive-relative
      {"C:..\\a", "C:a"},
      {"c:/", "c:\\"},  // the prefix is kept as written
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"//server/share/a/../b", "//server/share\\b"},
      {"\\\\.\\COM1", "\\\\.\\COM1\\"},
      {"\\\\?\\C:\\dir\\file", "C:\\dir\\file"},
      {"\\\\?\\C:\\dir\\.\\x\\..\\file", "C:\\dir\\file"},
      {"\\\\?\\C:\\a/b", "\\\\?\\C:\\a/b"},  // "/" does not separate in a verbatim path
      {"\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share\\a"},
      {"//?/C:/a", "//?/C:\\a"},  // not verbatim when written with slashes: a share "C:" on "?"
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Normalize(input), expected) << "«" << input << "»";
}

TEST(WindowsPathTest, VerbatimSimplification) {
  // The prefix turns off Windows' usual rewriting of names, so it may go only if no component
  // would be read differently without it. Device names count in any letter case and with an
  // extension, so "con.txt" keeps the prefix, while "console", "COM0" and "COM10" are ordinary
  // names. A trailing dot or space, a forbidden or control character, an empty component and a
  // name over 255 units each keep it too. One such component anywhere is enough, as "aux\x" shows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\\\\?\\C:\\dir\\file", "C:\\dir\\file"},
      {"\\\\?\\C:\\", "C:\\"},
      {"\\\\?\\C:\\dir\\", "C:\\dir\\"},
      {"\\\\?\\C:\\dir\\CON", "\\\\?\\C:\\dir\\CON"},
      {"\\\\?\\C:\\con.txt", "\\\\?\\C:\\con.txt"},
      {"\\\\?\\C:\\Con .tar.gz", "\\\\?\\C:\\Con .tar.gz"},
      {"\\\\?\\C:\\aux\\x", "\\\\?\\C:\\aux\\x"},
      {"\\\\?\\C:\\NUL", "\\\\?\\C:\\NUL"},
      {"\\\\?\\C:\\prn", "\\\\?\\C:\\prn"},
      {"\\\\?\\C:\\COM1", "\\\\?\\C:\\COM1"},
      {"\\\\?\\C:\\lpt9.log", "\\\\?\\C:\\lpt9.log"},
      {"\\\\?\\C:\\COM0", "C:\\COM0"},
      {"\\\\?\\C:\\COM10", "C:\\COM10"},
      {"\\\\?\\C:\\console", "C:\\console"},
      {"\\\\?\\C:\\dir.", "\\\\?\\C:\\dir."},
      {"\\\\?\\C:\\dir ", "\\\\?\\C:\\dir "},
      {"\\\\?\\C:\\a:b", "\\\\?\\C:\\a:b"},
      {"\\\\?\\C:\\a*", "\\\\?\\C:\\a*"},
      {"\\\\?\\C:\\a?", "\\\\?\\C:\\a?"},
      {"\\\\?\\C:\\a<b", "\\\\?\\C:\\a<b"},
      {"\\\\?\\C:\\a>b", "\\\\?\\C:\\a>b"},
      {"\\\\?\\C:\\a\"b", "\\\\?\\C:\\a\"b"},
      {"\\\\?\\C:\\a|b", "\\\\?\\C:\\a|b"},
      {"\\\\?\\C:\\a/b", "\\\\?\\C:\\a/b"},
      {std::string("\\\\?\\C:\\a\x01", 9), std::string("\\\\?\\C:\\a\x01", 9)},
      {"\\\\?\\C:\\a\\\\b", "\\\\?\\C:\\a\\\\b"},  // an empty component
      {"\\\\?\\C:\\" + std::string(255, 'x'), "C:\\" + std::string(255, 'x')},
      {"\\\\?\\C:\\" + std::string(256, 'x'), "\\\\?\\C:\\" + std::string(256, 'x')},
      // 255 characters of two and three UTF-8 bytes each are still 255 UTF-16 units.
      {"\\\\?\\C:\\" +
           [] {
             std::string s;
             // This makes 510 bytes, so a limit counted in bytes would wrongly keep the prefix.
             for (int i = 0; i < 255; ++i) s += "é";
             return s;
           }(),
       "C:\\" +
           [] {
             std::string s;
             for (int i = 0; i < 255; ++i) s += "é";
             return s;
           }()},
      // ...but a character outside the basic plane is two units.
      {"\\\\?\\C:\\" +
           [] {
             std::string s;
             // 128 characters of two units make 256, one over the limit, although a count of
             // characters would let the name through.
             for (int i = 0; i < 128; ++i) s += "😀";
             return s;
           }(),
       "\\\\?\\C:\\" +
           [] {
             std::string s;
             for (int i = 0; i < 128; ++i) s += "😀";
             return s;
           }()},
      {"\\\\?\\C:", "\\\\?\\C:"},                              // no root
      {"\\\\?\\UNC\\s\\share\\x", "\\\\?\\UNC\\s\\share\\x"},  // only drive paths are simplified
      {"\\\\?\\Volume{1}\\x", "\\\\?\\Volume{1}\\x"},
      {"C:\\dir\\CON", "C:\\dir\\CON"},  // not verbatim: unchanged
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(SimplifyVerbatim(input), expected) << "«" << input << "»";
}

TEST(WindowsPathTest, Resolve) {
  struct Case {
    std::string cwd;
    std::vector<std::string> paths;
    std::string expected;
  };
  // Each argument is applied to the path built so far and the result is then normalized. With
  // {"a", "/b/./c/..", "d"} the path goes from D:\work\a to D:\b, because the rooted argument
  // keeps just the drive, and then to D:\b\d. Extra ".." components stop at the root. "C:rel"
  // replaces the current directory but stays relative to its drive, since the directory of another
  // drive is not known here.
  const std::vector<Case> cases = {
      {"D:\\work", {"C:\\x", "y"}, "C:\\x\\y"},
      {"D:\\work", {"a"}, "D:\\work\\a"},
      {"D:\\work", {}, "D:\\work"},
      {"D:\\work", {"..", "..", ".."}, "D:\\"},
      {"D:\\work", {"\\top", "a"}, "D:\\top\\a"},  // rooted without a drive keeps the drive
      {"D:\\work", {"C:rel"}, "C:rel"},            // a drive replaces everything
      {"D:\\work", {"a", "/b/./c/..", "d"}, "D:\\b\\d"},
      {"D:\\work", {"\\\\server\\share\\x", "..", "y"}, "\\\\server\\share\\y"},
      {"D:\\work", {"\\\\?\\C:\\v", "a/b", "..", "c"}, "C:\\v\\a\\c"},
      {"\\\\?\\C:\\v", {"\\x"}, "C:\\x"},
      {"D:\\work", {"\\\\?\\C:\\v", "CON"}, "\\\\?\\C:\\v\\CON"},
      {"D:\\work", {"a", ""}, "D:\\work\\a"},
  };
  for (const auto& c : cases) {
    std::string shown = "«" + c.cwd + "»";
    for (const auto& p : c.paths) shown += " «" + p + "»";
    EXPECT_EQ(Resolve(c.cwd, c.paths), c.expected) << shown;
  }
}

TEST(WindowsPathTest, ManyPathsAtOnce) {
  // Large argument lists from a page are handled in one pass, not one pass
  // per element.
  std::vector<std::string> paths(200000, "a");
  paths.push_back("..");
  const std::string resolved = Resolve("C:\\", paths);
  // 200000 names less the one taken back by ".." leave 199999. Each takes two characters with its
  // separator, less one for the missing last separator, plus three for "C:\", so 400000 in all.
  EXPECT_EQ(resolved.size(), 3 + 199999 * 2 - 1);
  EXPECT_TRUE(resolved.starts_with("C:\\a\\a\\"));
  const std::string joined = Join(paths);
  EXPECT_EQ(joined.size(), 199999 * 2 - 1);
  std::vector<std::string> verbatim(200000, "b");
  // The prefix is simplified away, leaving the four characters of "C:\v", and each "\b" adds two.
  // A verbatim base is measured as well because Push cleans up what is added to one.
  EXPECT_EQ(Resolve("\\\\?\\C:\\v", verbatim).size(), 4 + 200000 * 2);
}

TEST(WindowsPathTest, AppendComponent) {
  EXPECT_EQ(AppendComponent("C:\\a", "b"), "C:\\a\\b");
  // The name is added as plain text even when it looks like a drive. Push would replace the whole
  // path in this case.
  EXPECT_EQ(AppendComponent("C:\\a", "D:"), "C:\\a\\D:");  // never replaces
  EXPECT_EQ(AppendComponent("C:\\", "b"), "C:\\b");
  // No separator goes after a bare drive, since "C:\b" would name the root of the drive and not
  // its current directory.
  EXPECT_EQ(AppendComponent("C:", "b"), "C:b");
  EXPECT_EQ(AppendComponent("", "b"), "b");
}

TEST(WindowsPathTest, Push) {
  // A drive in the added path replaces the base, and a root without a drive replaces all but the
  // base's prefix, be it a drive or a share. An ordinary base takes the text as it is, so "sub/x"
  // keeps its slash. Below a "\\?\" base, "/", "." and ".." have no special meaning to Windows, so
  // they are worked out while joining: "b/./c/../d" becomes "b\d".
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"C:\\a", "b", "C:\\a\\b"},
      {"C:\\a\\", "b", "C:\\a\\b"},
      {"C:", "b", "C:b"},
      {"C:\\a", "\\b", "C:\\b"},
      {"C:\\a", "D:\\b", "D:\\b"},
      {"C:\\a", "D:b", "D:b"},
      {"\\\\s\\sh\\a", "\\b", "\\\\s\\sh\\b"},
      {"C:\\a", "sub/x", "C:\\a\\sub/x"},
      {"\\\\?\\C:\\a", "b/./c/../d", "\\\\?\\C:\\a\\b\\d"},
      {"\\\\?\\C:\\a", "\\b", "\\\\?\\C:\\b"},
      {"a", "b", "a\\b"},
      {"", "b", "b"},
  };
  for (const auto& [base, path, expected] : cases) {
    EXPECT_EQ(Push(base, path), expected) << "«" << base << "» + «" << path << "»";
  }
}

TEST(WindowsPathTest, Dirname) {
  // The last component is removed without resolving anything, so "a/.." gives "a". Trailing
  // separators and inner "." components are passed over, but a leading "." counts as a component
  // and remains as the parent of "./a". A single name has an empty parent, which is a success. The
  // "\\?\" prefix is simplified on what remains, so a CON left in the parent still keeps it.
  const std::vector<std::pair<std::string, std::string>> ok = {
      {"a", ""},
      {"a/b", "a"},
      {"a/b/", "a"},
      {"a/./b", "a"},
      {"C:\\a\\file.txt", "C:\\a"},
      {"C:\\a", "C:\\"},
      {"C:a", "C:"},
      {"/a", "/"},
      {"\\\\server\\share\\a", "\\\\server\\share\\"},
      {"\\\\?\\C:\\dir\\file", "C:\\dir"},
      {"\\\\?\\C:\\dir\\CON\\x", "\\\\?\\C:\\dir\\CON"},
      {"..", ""},
      {"a/..", "a"},
      {"./a", "."},
  };
  for (const auto& [input, expected] : ok) {
    auto parent = Dirname(input);
    ASSERT_TRUE(parent.ok()) << "«" << input << "»: " << parent.message();
    EXPECT_EQ(*parent, expected) << "«" << input << "»";
  }
  // Nothing but a prefix, a root or an empty string leaves no component to remove, which is
  // reported as an error and not as an empty parent.
  for (const std::string input :
       {"C:\\", "", "C:", "/", "\\\\server\\share", "\\\\server\\share\\", "\\\\?\\C:\\", "\\\\.\\COM1"}) {
    auto parent = Dirname(input);
    ASSERT_FALSE(parent.ok()) << "«" << input << "» gave «" << *parent << "»";
    EXPECT_EQ(parent.message(), "path does not have a parent");
  }
}

TEST(WindowsPathTest, Extname) {
  // The extension is what follows the last dot of the last component, without the dot. "a." has an
  // empty extension, which is still a success. A dot at the very start does not count, but in
  // "..a" the last dot is the second character, so "a" is the extension.
  const std::vector<std::pair<std::string, std::string>> ok = {
      {"archive.tar.gz", "gz"},
      {"C:\\a\\file.txt", "txt"},
      {"a.", ""},
      {"..a", "a"},
      {".a.b", "b"},
      {"dir.d/file.x/", "x"},
      {"a/b.c", "c"},
  };
  for (const auto& [input, expected] : ok) {
    auto ext = Extname(input);
    ASSERT_TRUE(ext.ok()) << "«" << input << "»: " << ext.message();
    EXPECT_EQ(*ext, expected) << "«" << input << "»";
  }
  // A dot in a folder name is ignored, so "dir.d/file" has no extension. "a.b/.." ends in a parent
  // reference, which is not a file name, and the search does not go back to "a.b".
  for (const std::string input : {".profile", "file", "", "..", ".", "C:\\", "dir.d/file", "a.b/.."}) {
    auto ext = Extname(input);
    ASSERT_FALSE(ext.ok()) << "«" << input << "» gave «" << *ext << "»";
    EXPECT_EQ(ext.message(), "path does not have an extension");
  }
}

TEST(WindowsPathTest, Basename) {
  struct Case {
    std::string path;
    std::optional<std::string> ext;
    std::string expected;
  };
  // The ext value is matched as a plain suffix and must include its dot to remove it. If the name
  // does not end in it, as "txt.a" does not end in "txt", the name is returned whole.
  const std::vector<Case> ok = {
      {"C:\\a\\file.txt", ".txt", "file"},
      {"C:\\a\\file.txt", std::nullopt, "file.txt"},
      {"C:\\a\\file.txt", ".md", "file.txt"},
      {"a.txt.txt", ".txt", "a.txt"},  // cut once, at the end
      {"txt.a", "txt", "txt.a"},
      {"dir/", std::nullopt, "dir"},
      {".profile", std::nullopt, ".profile"},
      {"C:name", std::nullopt, "name"},
  };
  for (const auto& c : ok) {
    // The view points into c.ext, which lives in the table for the whole loop. With no ext in the
    // case the optional stays empty and nothing is cut.
    std::optional<std::string_view> ext;
    if (c.ext) ext = *c.ext;
    auto name = Basename(c.path, ext);
    ASSERT_TRUE(name.ok()) << "«" << c.path << "»: " << name.message();
    EXPECT_EQ(*name, c.expected) << "«" << c.path << "»";
  }
  for (const std::string input : {"", "C:\\", "..", ".", "/", "a/.."}) {
    auto name = Basename(input);
    ASSERT_FALSE(name.ok()) << "«" << input << "» gave «" << *name << "»";
    EXPECT_EQ(name.message(), "path does not have a basename");
  }
}

TEST(WindowsPathTest, IsAbsolute) {
  // A path is absolute when it has both a prefix and a root. "\x" lacks the drive and "C:x" lacks
  // the root, so neither qualifies. A complete share counts without a separator after it, but
  // "\\server" alone names no share. A drive must be a letter, which rules out "1:\x".
  const std::vector<std::pair<std::string, bool>> cases = {
      {"C:\\x", true},
      {"c:/x", true},
      {"C:\\", true},
      {"\\\\server\\share", true},
      {"//server/share/x", true},
      {"\\\\?\\C:\\x", true},
      {"\\\\?\\UNC\\s\\sh", true},
      {"\\\\.\\COM1", true},
      {"\\x", false},
      {"/x", false},
      {"C:x", false},
      {"C:", false},
      {"x", false},
      {"", false},
      {"\\\\server", false},
      {"1:\\x", false},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(IsAbsolute(input), expected) << "«" << input << "»";
}

TEST(WindowsPathTest, ParentComponents) {
  // The question is whether a ".." component is written in the path, not where the path leads:
  // "a/../b" and "C:\..\x" both count although neither leaves its starting point. The same holds
  // behind a "\\?\" prefix.
  for (const std::string input : {"..", "../x", "a/../b", "a\\..", "C:\\..\\x", "\\\\?\\C:\\a\\..\\b"}) {
    EXPECT_TRUE(HasParentComponent(input)) << "«" << input << "»";
  }
  for (const std::string input : {"", "a", "...", "..a", "a..", "a/./b", "sub/x"}) {
    EXPECT_FALSE(HasParentComponent(input)) << "«" << input << "»";
  }
}

}  // namespace
}  // namespace orvane::families::windows_path
