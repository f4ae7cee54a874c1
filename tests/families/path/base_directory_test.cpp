/*
 * Checks how a base directory number from a page becomes a folder, and how a path is put below it.
 * ReadBaseDirectory turns the number into a BaseDirectory, then ResolveDirectory asks a
 * FolderSource for the folder, adds the identifier where the directory belongs to the application,
 * and joins the optional path. The folders come from fixed answers, so the results do not depend
 * on the machine. CheckNoTraversal is a separate step that refuses `..` parts, which
 * ResolveDirectory on its own does not do.
 */
#include "families/path/base_directory.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane::families {
namespace {

using nlohmann::json;
using platform::KnownFolder;

// Becomes a folder name of its own below the application data folders, as in the results for codes
// 13 to 17.
constexpr char kIdentifier[] = "test.orvane.desktop";

// The folders of a Windows user "ana".
families::FolderSource WindowsFolders() {
  // The source is a set of functions, so a test can take this one and replace single answers to
  // play a folder that cannot be found.
  families::FolderSource folders;
  folders.known_folder = [](KnownFolder folder) -> std::optional<std::string> {
    static const std::map<KnownFolder, std::string> known = {
        {KnownFolder::kMusic, "C:\\Users\\ana\\Music"},
        {KnownFolder::kLocalAppData, "C:\\Users\\ana\\AppData\\Local"},
        {KnownFolder::kRoamingAppData, "C:\\Users\\ana\\AppData\\Roaming"},
        {KnownFolder::kDocuments, "C:\\Users\\ana\\Documents"},
        {KnownFolder::kDownloads, "C:\\Users\\ana\\Downloads"},
        {KnownFolder::kPictures, "C:\\Users\\ana\\Pictures"},
        {KnownFolder::kPublic, "C:\\Users\\Public"},
        {KnownFolder::kVideos, "C:\\Users\\ana\\Videos"},
        {KnownFolder::kDesktop, "C:\\Users\\ana\\Desktop"},
        {KnownFolder::kProfile, "C:\\Users\\ana"},
        {KnownFolder::kTemplates, "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
    };
    // at() throws for a folder missing from the table, so a request for an unexpected one fails
    // the test and does not pass as an unknown path.
    return known.at(folder);
  };
  folders.executable_dir = [] { return std::optional<std::string>("C:\\Program Files\\Orvane"); };
  // Ends in a backslash, unlike the other folders. Joining "x" must give Temp\x and not add a
  // second separator.
  folders.temp_dir = [] { return std::optional<std::string>("C:\\Users\\ana\\AppData\\Local\\Temp\\"); };
  return folders;
}

TEST(BaseDirectoryTest, EveryCode) {
  // Codes without an entry, 19, 20 and 22, are expected to fail. Several codes share a folder: 3
  // and 4 both give Roaming, 2 and 5 both give Local.
  const std::map<int, std::string> expected = {
      {1, "C:\\Users\\ana\\Music"},
      {2, "C:\\Users\\ana\\AppData\\Local"},
      {3, "C:\\Users\\ana\\AppData\\Roaming"},
      {4, "C:\\Users\\ana\\AppData\\Roaming"},
      {5, "C:\\Users\\ana\\AppData\\Local"},
      {6, "C:\\Users\\ana\\Documents"},
      {7, "C:\\Users\\ana\\Downloads"},
      {8, "C:\\Users\\ana\\Pictures"},
      {9, "C:\\Users\\Public"},
      {10, "C:\\Users\\ana\\Videos"},
      {11, "C:\\Program Files\\Orvane"},
      {12, "C:\\Users\\ana\\AppData\\Local\\Temp\\"},
      {13, "C:\\Users\\ana\\AppData\\Roaming\\test.orvane.desktop"},
      {14, "C:\\Users\\ana\\AppData\\Roaming\\test.orvane.desktop"},
      {15, "C:\\Users\\ana\\AppData\\Local\\test.orvane.desktop"},
      {16, "C:\\Users\\ana\\AppData\\Local\\test.orvane.desktop"},
      {17, "C:\\Users\\ana\\AppData\\Local\\test.orvane.desktop\\logs"},
      {18, "C:\\Users\\ana\\Desktop"},
      {21, "C:\\Users\\ana"},
      {23, "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
  };
  for (int code = 1; code <= 23; ++code) {
    auto directory = families::ReadBaseDirectory(json(code));
    // All 23 codes must decode, including the three that have no folder here. Those are refused
    // one step later, when the folder is looked up.
    ASSERT_TRUE(directory.ok()) << code;
    // No path is given, so the folder comes back as it is. An empty path is a different case, as
    // the last one in the next test shows.
    auto folder = families::ResolveDirectory(*directory, std::nullopt, kIdentifier, WindowsFolders());
    if (auto it = expected.find(code); it != expected.end()) {
      ASSERT_TRUE(folder.ok()) << code << ": " << folder.message();
      EXPECT_EQ(*folder, it->second) << code;
    } else {
      ASSERT_FALSE(folder.ok()) << code << " gave " << *folder;  // 19, 20, 22
      EXPECT_EQ(folder.message(), "unknown path") << code;
    }
  }
}

TEST(BaseDirectoryTest, JoinsThePath) {
  struct Case {
    families::BaseDirectory directory;
    std::string path;
    std::string expected;
  };
  // For kResource the path is rebuilt part by part: `.` is dropped, `..` becomes `_up_`, a root
  // becomes `_root_` and a leading drive or share disappears, so the result stays below the
  // folder. The others use a plain join. There "sub/x" keeps its slash, an absolute path replaces
  // the folder, "\top" keeps only the drive C:, and an empty path just adds a backslash.
  const std::vector<Case> cases = {
      {families::BaseDirectory::kResource, "sub/x", "C:\\Program Files\\Orvane\\sub\\x"},
      {families::BaseDirectory::kResource, "./a/./b", "C:\\Program Files\\Orvane\\a\\b"},
      {families::BaseDirectory::kResource, "C:\\abs\\y", "C:\\Program Files\\Orvane\\_root_\\abs\\y"},
      {families::BaseDirectory::kResource, "/abs", "C:\\Program Files\\Orvane\\_root_\\abs"},
      {families::BaseDirectory::kResource, "D:rel", "C:\\Program Files\\Orvane\\rel"},
      {families::BaseDirectory::kResource, "\\\\server\\share\\z", "C:\\Program Files\\Orvane\\_root_\\z"},
      {families::BaseDirectory::kResource, "\\\\?\\C:\\v", "C:\\Program Files\\Orvane\\_root_\\v"},
      {families::BaseDirectory::kResource, "a/../b", "C:\\Program Files\\Orvane\\a\\_up_\\b"},
      // A component that reads as a drive is still a name below the folder.
      {families::BaseDirectory::kResource, "a/C:/x", "C:\\Program Files\\Orvane\\a\\C:\\x"},
      {families::BaseDirectory::kResource, "a/C:", "C:\\Program Files\\Orvane\\a\\C:"},
      {families::BaseDirectory::kResource, "", "C:\\Program Files\\Orvane"},
      // Other folders get the path as it is.
      {families::BaseDirectory::kAudio, "sub/x", "C:\\Users\\ana\\Music\\sub/x"},
      {families::BaseDirectory::kAudio, "D:\\elsewhere", "D:\\elsewhere"},
      {families::BaseDirectory::kAudio, "\\top", "C:\\top"},
      {families::BaseDirectory::kAppLog, "today.log",
       "C:\\Users\\ana\\AppData\\Local\\test.orvane.desktop\\logs\\today.log"},
      {families::BaseDirectory::kTemp, "x", "C:\\Users\\ana\\AppData\\Local\\Temp\\x"},
      {families::BaseDirectory::kHome, "", "C:\\Users\\ana\\"},
  };
  for (const auto& c : cases) {
    auto folder = families::ResolveDirectory(c.directory, c.path, kIdentifier, WindowsFolders());
    ASSERT_TRUE(folder.ok()) << c.path << ": " << folder.message();
    // The marks around the path keep an empty one visible in the failure text.
    EXPECT_EQ(*folder, c.expected) << "«" << c.path << "»";
  }
}

TEST(BaseDirectoryTest, FolderThatCannotBeFoundIsUnknown) {
  families::FolderSource folders = WindowsFolders();
  // Two known folders are missing now and the rest exist, so a failure can be traced to the folder
  // that a directory is built on.
  folders.known_folder = [](KnownFolder folder) -> std::optional<std::string> {
    if (folder == KnownFolder::kLocalAppData || folder == KnownFolder::kMusic) return std::nullopt;
    return "C:\\x";
  };
  folders.executable_dir = [] { return std::optional<std::string>(); };
  // kAppLog and kAppCache fail because the local data folder below them is missing. kResource
  // fails through executable_dir.
  for (families::BaseDirectory directory :
       {families::BaseDirectory::kAudio, families::BaseDirectory::kCache, families::BaseDirectory::kAppLog,
        families::BaseDirectory::kAppCache, families::BaseDirectory::kResource}) {
    auto folder = families::ResolveDirectory(directory, "sub", kIdentifier, folders);
    ASSERT_FALSE(folder.ok()) << static_cast<int>(directory);
    EXPECT_EQ(folder.message(), "unknown path");
  }
  // A directory that needs none of the missing folders still resolves.
  EXPECT_TRUE(families::ResolveDirectory(families::BaseDirectory::kData, std::nullopt, kIdentifier, folders).ok());
}

TEST(BaseDirectoryTest, DecodingTheCode) {
  const std::string expected_list =
      "expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23";
  // Parsing from text keeps the kind of number: "1.0" is a floating point value and is refused
  // although it equals 1. The largest 64-bit value and 65536 must not wrap around to something
  // smaller, and the message repeats each number as it was written.
  for (const char* text : {"0", "24", "-1", "1.5", "1.0", "18446744073709551615", "65536"}) {
    auto directory = families::ReadBaseDirectory(json::parse(text));
    ASSERT_FALSE(directory.ok()) << text;
    EXPECT_EQ(directory.message(), "invalid value: " + std::string(text) + ", " + expected_list);
  }
  // A string holding a valid number is a wrong type, not a wrong value, and is not converted.
  auto text = families::ReadBaseDirectory(json("1"));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.message(), "invalid type: string \"1\", expected a base directory number");
  auto null = families::ReadBaseDirectory(json());
  ASSERT_FALSE(null.ok());
  EXPECT_EQ(null.message(), "invalid type: null, expected a base directory number");

  // The two ends of the range, 1 and 23, must be accepted, next to the refused 0 and 24.
  auto first = families::ReadBaseDirectory(json::parse("1"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, families::BaseDirectory::kAudio);
  auto last = families::ReadBaseDirectory(json::parse("23"));
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(*last, families::BaseDirectory::kTemplate);
}

TEST(BaseDirectoryTest, PathMayNotClimbOut) {
  // Both separators count. "a/../b" is refused although it would end up inside the folder, since
  // one `..` part is enough.
  for (const char* path : {"../x", "..", "a/../b", "a\\..\\..\\b", "x/.."}) {
    Status status = families::CheckNoTraversal(path);
    ASSERT_FALSE(status.ok()) << path;
    EXPECT_EQ(status.message(), "cannot traverse directory, rewrite the path without the use of `../`");
  }
  // Dots inside a longer name, as in "..." and "a..b", are not a step upwards. The check looks at
  // nothing else, so an absolute path passes too.
  for (const char* path : {"sub/x", "", "...", "a..b", "./x", "C:\\abs"}) {
    EXPECT_TRUE(families::CheckNoTraversal(path).ok()) << path;
  }
}

}  // namespace
}  // namespace orvane::families
