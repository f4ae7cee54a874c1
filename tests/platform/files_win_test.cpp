// The file and folder operations on Windows: names with characters beyond
// ASCII reach the file system whole, a taken name is told apart, and a failed
// write leaves nothing behind.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/page_path.h"
#include "platform/temp_dir.h"
#include "platform/user_only_win.h"
#include "support/utf16_win.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, with a non-ASCII name, removed afterwards.
class ScratchDir {
 public:
  // The process id keeps test programs running side by side apart. An id can come round again, so
  // a folder left by an earlier run is cleared first.
  ScratchDir() {
    path_ = fs::temp_directory_path() /
            fs::path(utf16::FromUtf8("orvane-ñandú-" + std::to_string(::GetCurrentProcessId())));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The overload with an error code is used because a failed removal would otherwise throw out of
  // a destructor.
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // The UTF-8 path of `name` in the folder, as the core holds paths.
  std::string operator/(const std::string& name) const {
    // Both ways go through UTF-16: on Windows a path built from a narrow string is read in the
    // ANSI code page, which would garble names such as "estado-ü.json".
    return utf16::ToUtf8((path_ / fs::path(utf16::FromUtf8(name))).wstring());
  }
  fs::path native(const std::string& name) const { return path_ / fs::path(utf16::FromUtf8(name)); }

 private:
  fs::path path_;
};

// Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as empty
// text.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The file names directly in the folder, in whatever order the system lists them, so a caller
// expecting several names would have to sort them first.
std::vector<std::string> Names(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.native("")))
    names.push_back(utf16::ToUtf8(entry.path().filename().wstring()));
  return names;
}

TEST(AtomicFileWinTest, ReplacesOrCreatesUnderANonAsciiNameAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::string target = dir / "estado-ü.json";
  // The result is true on failure, so ASSERT_FALSE means the file was written. This first call
  // creates the file; the next one replaces it.
  ASSERT_FALSE(ReplaceFileAtomically(target, "first"));
  EXPECT_EQ(ReadAll(dir.native("estado-ü.json")), "first");
  ASSERT_FALSE(ReplaceFileAtomically(target, std::string(100000, 'x')));
  EXPECT_EQ(ReadAll(dir.native("estado-ü.json")), std::string(100000, 'x'));
  // A temporary file left beside the target would show up here as a second name.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"estado-ü.json"});
}

TEST(AtomicFileWinTest, AFailedReplaceKeepsTheOldContent) {
  ScratchDir dir;
  const std::string target = dir / "kept";
  ASSERT_FALSE(ReplaceFileAtomically(target, "old"));
  // Someone holds the file open without sharing delete: the rename must fail
  // and change nothing.
  HANDLE held =
      ::CreateFileW(utf16::FromUtf8(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ReplaceFileAtomically(target, "new"));
  ::CloseHandle(held);
  EXPECT_EQ(ReadAll(dir.native("kept")), "old");
  // The failed replace must also have cleared away whatever it wrote before the rename.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"kept"});
  // A folder that does not exist: an error, nothing made.
  EXPECT_TRUE(ReplaceFileAtomically(dir / "missing\\file", "x"));
}

// The access list new folders and replaced files are made with. (Wine keeps no
// access list on its files and reports a default one, so the descriptor itself
// is what can be checked here.)
TEST(UserOnlySecurityTest, AllowsTheProcessUserAloneAndInheritsNothing) {
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  // Receives the TOKEN_USER and, behind it, the SID its pointer leads to, so the buffer has to
  // outlive the conversion to text below. A SID takes at most 68 bytes, so 256 are enough.
  unsigned char user[256];
  DWORD size = sizeof user;
  ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user, size, &size));
  ::CloseHandle(token);
  wchar_t* sid = nullptr;
  ASSERT_TRUE(::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sid));
  const std::wstring user_sid = sid;
  ::LocalFree(sid);
  for (bool folder : {false, true}) {
    UserOnlySecurity security(folder);
    ASSERT_NE(security.attributes(), nullptr);
    wchar_t* text = nullptr;
    ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorW(
        security.attributes()->lpSecurityDescriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    // D:P is a protected list, which takes no entries from the parent folder. The single entry
    // allows (A) full file access (FA) to the user's SID. For a folder, OICI hands it on to the
    // files and folders made inside, giving D:P(A;OICI;FA;;;SID); for a file that field is empty,
    // giving D:P(A;;FA;;;SID).
    EXPECT_EQ(std::wstring(text), L"D:P(A;" + std::wstring(folder ? L"OICI" : L"") + L";FA;;;" + user_sid + L")");
    ::LocalFree(text);
  }
}

TEST(FilesWinTest, ATakenNameIsToldApartAndAFileIsNeverWrittenThrough) {
  ScratchDir dir;
  ASSERT_FALSE(CreateNewDirectory(dir / "carpeta-ö"));
  EXPECT_TRUE(fs::is_directory(dir.native("carpeta-ö")));
  const std::error_code again = CreateNewDirectory(dir / "carpeta-ö");
  EXPECT_TRUE(IsAlreadyExists(again)) << again.message();
  // A missing parent is an error too, but must not be mistaken for a taken name: a caller that
  // reacts by trying another name would never succeed.
  EXPECT_FALSE(IsAlreadyExists(CreateNewDirectory(dir / "no\\such\\parent")));

  const std::vector<std::uint8_t> bytes = {'M', 'Z', 0, 1, 2};
  ASSERT_FALSE(WriteNewFile(dir / "setup-é.exe", bytes, FileKind::kProgram));
  // The length is given because the content holds a NUL; without it the expected string would end
  // after "MZ".
  EXPECT_EQ(ReadAll(dir.native("setup-é.exe")), std::string("MZ\0\1\2", 5));
  const std::error_code taken = WriteNewFile(dir / "setup-é.exe", bytes, FileKind::kData);
  EXPECT_TRUE(IsAlreadyExists(taken)) << taken.message();
  EXPECT_EQ(ReadAll(dir.native("setup-é.exe")), std::string("MZ\0\1\2", 5));
}

TEST(TempDirWinTest, FollowsTmpWithoutATrailingSeparator) {
  ScratchDir dir;
  const std::string folder = dir / "tmp-ß";
  ASSERT_TRUE(fs::create_directory(dir.native("tmp-ß")));
  // Saved before the change so that it can be put back. An empty value here stands for a variable
  // that was not set, and the restore then removes it again.
  const std::wstring old = _wgetenv(L"TMP") ? _wgetenv(L"TMP") : L"";
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", utf16::FromUtf8(folder + "\\").c_str()));
  // The variable was set with a backslash at the end and the result must come without it. EXPECT,
  // not ASSERT, lets the test go on to restore TMP after a mismatch.
  EXPECT_EQ(TempDirectory(), folder);
  ::SetEnvironmentVariableW(L"TMP", old.empty() ? nullptr : old.c_str());
  EXPECT_FALSE(TempDirectory().empty());
}

TEST(KnownFoldersWinTest, AreAbsoluteWindowsPathsUnderTheProfile) {
  // Fetched first because each folder in the loop below is compared with it.
  const auto profile = KnownFolderPath(KnownFolder::kProfile);
  ASSERT_TRUE(profile.has_value());
  EXPECT_TRUE(PagePath(*profile).ok()) << *profile;
  for (KnownFolder folder : {KnownFolder::kLocalAppData, KnownFolder::kRoamingAppData, KnownFolder::kDocuments,
                             KnownFolder::kDesktop, KnownFolder::kDownloads, KnownFolder::kMusic,
                             KnownFolder::kPictures, KnownFolder::kVideos, KnownFolder::kTemplates}) {
    const auto path = KnownFolderPath(folder);
    ASSERT_TRUE(path.has_value()) << static_cast<int>(folder);
    // The added separator makes this a test for a real parent folder: with the profile
    // C:\Users\ana, the path C:\Users\anabel\Music would pass a plain prefix check but fails this
    // one.
    EXPECT_TRUE(path->starts_with(*profile + "\\")) << *path;
  }
  EXPECT_EQ(LocalAppDataDir(), KnownFolderPath(KnownFolder::kLocalAppData));
  EXPECT_NE(KnownFolderPath(KnownFolder::kLocalAppData), KnownFolderPath(KnownFolder::kRoamingAppData));
  // The public folder belongs to all users, so it is checked for being absolute but not for lying
  // under the profile.
  const auto shared = KnownFolderPath(KnownFolder::kPublic);
  ASSERT_TRUE(shared.has_value());
  EXPECT_TRUE(PagePath(*shared).ok()) << *shared;
}

TEST(PagePathWinTest, AWindowsPathIsItsOwnPageForm) {
  struct Case {
    const char* native;
    const char* page;  // nullptr: refused
  };
  // Accepted are a drive with a root and a server share, with forward slashes turned into
  // backslashes. "C:relative" depends on the current folder of drive C and "\rooted-without-drive"
  // on the current drive, so neither names a fixed place and both are refused.
  const Case cases[] = {
      {"C:\\Users\\ana\\Música", "C:\\Users\\ana\\Música"},
      {"C:/Users/ana", "C:\\Users\\ana"},
      {"\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"C:\\", "C:\\"},
      {"relative\\path", nullptr},
      {"C:relative", nullptr},
      {"\\rooted-without-drive", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto page = PagePath(c.native);
    if (c.page == nullptr) {
      ASSERT_FALSE(page.ok()) << c.native;
      // The message quotes the path as it was passed in, even when it is empty.
      EXPECT_EQ(page.message(), "the path \"" + std::string(c.native) + "\" is not absolute");
    } else {
      ASSERT_TRUE(page.ok()) << c.native;
      EXPECT_EQ(*page, c.page);
    }
  }
}

}  // namespace
}  // namespace orvane::platform
