// The machine's folders as pages see them: the XDG user directories and base
// directories behind the Windows known folders, the page form of Linux paths,
// and the current directory.

#include "families/path/page_folders.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "families/path/windows_path.h"
#include "platform/current_dir.h"
#include "platform/executable_path.h"
#include "platform/folders.h"
#include "platform/page_path.h"
#include "tests/testing/server_process.h"

namespace orvane::families {
namespace {

using platform::KnownFolder;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

// Each pair is a native path and its page form. The root keeps its backslash, while the doubled
// and the trailing slash in "/home//ana/" vanish and give "Z:\home\ana". Spaces and non-ASCII
// bytes pass through unchanged.
TEST(PagePathTest, LinuxRootIsDriveZ) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "Z:\\"},
      {"/home/ana/Music", "Z:\\home\\ana\\Music"},
      {"/home//ana/", "Z:\\home\\ana"},
      {"/a b/ü.d", "Z:\\a b\\ü.d"},
  };
  for (const auto& [native, page] : cases) {
    auto path = platform::PagePath(native);
    ASSERT_TRUE(path.ok()) << native << ": " << path.message();
    EXPECT_EQ(*path, page);
    EXPECT_TRUE(families::windows_path::IsAbsolute(*path)) << *path;
  }
  // Input that has no page form comes back as an error that quotes the path, not as a guess. A
  // backslash is legal in a Linux name, but in page form it would read as a separator and point at
  // another file.
  auto relative = platform::PagePath("home/ana");
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(relative.message(), "the path \"home/ana\" is not absolute");
  auto backslash = platform::PagePath("/tmp/a\\b");
  ASSERT_FALSE(backslash.ok());
  EXPECT_EQ(backslash.message(), "the path \"/tmp/a\\b\" has a backslash in a name, which a Windows path cannot hold");
}

// Gives each test an empty home directory of its own and a clean set of XDG variables, so results
// do not depend on the account that runs the tests. Members are destroyed in reverse order, so
// env_ goes before the directory that HOME names.
class KnownFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running. With an empty path,
    // Home("/.config") would name a directory at the filesystem root.
    ASSERT_FALSE(home_.path().empty());
    env_.Set("HOME", home_.path());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_MUSIC_DIR", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR",
          "XDG_PICTURES_DIR", "XDG_PUBLICSHARE_DIR", "XDG_VIDEOS_DIR", "XDG_DESKTOP_DIR", "XDG_TEMPLATES_DIR"}) {
      env_.Unset(name);
    }
  }

  // Plain concatenation: rest must bring its own leading slash, and Home("") is the home directory
  // itself.
  std::string Home(const std::string& rest) const { return home_.path() + rest; }

  TempDir home_;
  ScopedEnv env_;
};

TEST_F(KnownFoldersTest, UserDirsFile) {
  std::filesystem::create_directories(Home("/.config"));
  // Each line of the file is one parsing case. After C++ unescaping, the documents line holds \"
  // around Docs, which the parser must turn into bare quotes; that line also has leading blanks
  // and spaces around the equals sign.
  ASSERT_TRUE(WriteFile(Home("/.config/user-dirs.dirs"),
                        "# written by xdg-user-dirs-update\n"
                        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                        "XDG_TEMPLATES_DIR=\"$HOME/\"\n"
                        "XDG_PUBLICSHARE_DIR=\"/srv/public\"\n"
                        "  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Docs\\\"\"\n"
                        "XDG_MUSIC_DIR=\"relative/Music\"\n"
                        "XDG_PICTURES_DIR=\"$HOMEPictures\"\n"
                        "XDG_VIDEOS_DIR=\"$HOME/Old\"\n"
                        "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n"));
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kDesktop), Home("/Schreibtisch"));
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kDownloads), Home("/Downloads"));
  // "$HOME/" stands for the home directory, and the trailing slash is dropped from the result.
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kTemplates), Home(""));
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kPublic), "/srv/public");
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kDocuments), Home("/My \"Docs\""));
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kMusic), std::nullopt);      // not a valid value
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kPictures), std::nullopt);   // "$HOME" must end or go on with "/"
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kVideos), Home("/Videos"));  // the last line wins
  // The profile folder has no line in user-dirs.dirs; the expected value is the HOME set by the
  // fixture.
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kProfile), Home(""));
}

TEST_F(KnownFoldersTest, EnvironmentAndDefaults) {
  // No user-dirs.dirs: the variables, then ~/Desktop for the desktop only.
  env_.Set("XDG_MUSIC_DIR", "/data/music");
  // A relative value is refused here just as in the file, and for videos there is no default to
  // fall back on.
  env_.Set("XDG_VIDEOS_DIR", "relative");
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kMusic), "/data/music");
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kVideos), std::nullopt);
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kDesktop), Home("/Desktop"));
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kDownloads), std::nullopt);
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kLocalAppData), Home("/.local/share"));
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kRoamingAppData), Home("/.config"));

  env_.Set("XDG_DATA_HOME", "/xdg/data");
  // A relative base directory counts as unset, so roaming data returns to ~/.config, while the
  // absolute XDG_DATA_HOME is taken as it stands.
  env_.Set("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kLocalAppData), "/xdg/data");
  EXPECT_EQ(platform::LocalAppDataDir(), "/xdg/data");
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kRoamingAppData), Home("/.config"));
}

// Both sources name a music folder and the file wins. The file is looked up under XDG_CONFIG_HOME,
// yet "$HOME" inside it still expands to the home directory, not to the directory that holds the
// file.
TEST_F(KnownFoldersTest, FileUnderXdgConfigHomeOverridesEnvironment) {
  TempDir config;
  env_.Set("XDG_CONFIG_HOME", config.path());
  env_.Set("XDG_MUSIC_DIR", "/from/environment");
  ASSERT_TRUE(WriteFile(config.File("user-dirs.dirs"), "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"));
  EXPECT_EQ(platform::KnownFolderPath(KnownFolder::kMusic), Home("/Musik"));
}

TEST_F(KnownFoldersTest, ResolveDirectoryOnThisMachine) {
  TempDir tmp;
  env_.Set("TMPDIR", tmp.path());
  // With no user-dirs.dirs in this home, the download folder has to come from the environment. The
  // music folder stays unset on purpose for the failing lookup at the end.
  env_.Set("XDG_DOWNLOAD_DIR", Home("/Downloads"));
  const std::string page_home = *platform::PagePath(home_.path());
  const families::FolderSource folders = families::PlatformFolders();
  const std::string id = "test.orvane.desktop";

  // ASSERT_TRUE returns from the lambda alone, so one failed lookup does not stop the checks after
  // it. The directory number is printed because the failing line is the same for each call.
  auto check = [&](families::BaseDirectory directory, std::optional<std::string> path, const std::string& expected) {
    auto folder = families::ResolveDirectory(directory, path, id, folders);
    ASSERT_TRUE(folder.ok()) << static_cast<int>(directory) << ": " << folder.message();
    EXPECT_EQ(*folder, expected) << static_cast<int>(directory);
  };
  check(families::BaseDirectory::kHome, std::nullopt, page_home);
  // The relative part is appended as given, so its forward slash survives. The resource lookup
  // further down differs: there "sub/x" comes out as "sub\x".
  check(families::BaseDirectory::kDownload, "a/b", page_home + "\\Downloads\\a/b");
  check(families::BaseDirectory::kAppData, std::nullopt, page_home + "\\.config\\" + id);
  check(families::BaseDirectory::kAppLog, std::nullopt, page_home + "\\.local\\share\\" + id + "\\logs");
  // The temp folder is expected with a trailing backslash, unlike the other folders checked here.
  check(families::BaseDirectory::kTemp, std::nullopt, *platform::PagePath(tmp.path()) + "\\");

  auto executable = platform::ExecutablePath();
  ASSERT_TRUE(executable.ok());
  const std::string exe_dir = *platform::PagePath(std::filesystem::path(*executable).parent_path().string());
  check(families::BaseDirectory::kResource, "sub/x", exe_dir + "\\sub\\x");

  // Neither a file nor a variable names a music folder, so the missing value surfaces as an error
  // instead of an empty path.
  auto music = families::ResolveDirectory(families::BaseDirectory::kAudio, std::nullopt, id, folders);
  ASSERT_FALSE(music.ok());
  EXPECT_EQ(music.message(), "unknown path");
}

TEST(CurrentDirTest, InPageFormAndWhenRemoved) {
  // The current directory belongs to the whole process, so it is remembered here and put back for
  // the tests that follow.
  const auto saved = std::filesystem::current_path();
  {
    TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    auto cwd = families::CurrentDirForPages();
    ASSERT_TRUE(cwd.ok()) << cwd.message();
    // The system reports the working directory with symbolic links resolved. The expected path
    // goes through canonical() too, or the test would fail where the temp directory lies behind a
    // link.
    EXPECT_EQ(*cwd, *platform::PagePath(std::filesystem::canonical(dir.path()).string()));
    EXPECT_EQ(families::windows_path::Resolve(*cwd, {"a"}), *cwd + "\\a");
  }
  // The directory is gone while still current.
  auto gone = families::CurrentDirForPages();
  // Restored before the assertion, because a failing ASSERT_FALSE returns at once and would leave
  // later tests in a directory that no longer exists.
  std::filesystem::current_path(saved);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.message(), "failed to read current dir: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvane::families
