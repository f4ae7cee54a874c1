/*
 * Exercises the steps that put a downloaded installer on disk: finding the temporary folder,
 * naming and creating a working folder in it, and writing the bytes there. The tests run against
 * the real file system and then look at what is left behind. Failures are provoked through the
 * operating system, by a missing path, permission bits, sysfs or a file size limit, so the
 * expected texts carry genuine error numbers. TMPDIR, the size limit and the signal handling
 * belong to the whole process, so two of these tests must not run at once in one process.
 */
#include "updater/installer_files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/testing/install_fixtures.h"
#include "updater/install.h"

namespace orvane::updater {
namespace {

using orvane::testing::ReadWholeFile;
using orvane::testing::ScopedEnvVariable;
using orvane::testing::ScratchFolder;
using orvane::testing::WriteWholeFile;
namespace fs = std::filesystem;

// Names come back without their folder and in no fixed order, which is enough because both callers
// compare with an empty list. Subfolders are not entered.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(TempDirectoryTest, FollowsTmpdirAndFallsBackToTmp) {
  {
    ScopedEnvVariable env("TMPDIR", "/var/some where");
    EXPECT_EQ(platform::TempDirectory(), "/var/some where");
  }
  {
    // An empty value counts as unset, so this block and the next expect the same /tmp.
    ScopedEnvVariable env("TMPDIR", "");
    EXPECT_EQ(platform::TempDirectory(), "/tmp");
  }
  {
    ScopedEnvVariable env("TMPDIR", std::nullopt);
    EXPECT_EQ(platform::TempDirectory(), "/tmp");
  }
}

TEST(InstallerFileNameTest, NamesTheInstallerAfterApplicationAndVersion) {
  EXPECT_EQ(InstallerFileName("Orvane", "1.4.0", InstallerKind::kNsis), "Orvane-1.4.0-installer.exe");
  EXPECT_EQ(InstallerFileName("Orvane", "1.4.0", InstallerKind::kWindowsInstaller), "Orvane-1.4.0-installer.msi");
  EXPECT_EQ(InstallerFileName("Orvane", "2.0.0-beta.1+7", InstallerKind::kNsis), "Orvane-2.0.0-beta.1+7-installer.exe");
  EXPECT_EQ(WorkingFolderName("Orvane", "1.4.0", "aB3dE9"), "Orvane-1.4.0-updater-aB3dE9");
}

TEST(RandomFolderSuffixTest, DrawsSixLettersOrDigitsUniformly) {
  std::set<char> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string suffix = RandomFolderSuffix();
    // The pattern admits 26 + 26 + 10 = 62 characters, so the final count of 62 is reached only if
    // each of them turned up.
    ASSERT_TRUE(std::regex_match(suffix, std::regex("[A-Za-z0-9]{6}"))) << suffix;
    seen.insert(suffix.begin(), suffix.end());
  }
  // 12,000 draws miss one of 62 characters with a chance far below 1e-80.
  EXPECT_EQ(seen.size(), 62u);
}

TEST(CreateWorkingFolderTest, MakesANewPrivateFolderInTheTemporaryFolder) {
  ScratchFolder temp;
  ScopedEnvVariable env("TMPDIR", temp.path());

  Result<std::string> first = CreateWorkingFolder("Orvane", "1.4.0");
  Result<std::string> second = CreateWorkingFolder("Orvane", "1.4.0");
  ASSERT_TRUE(first.ok()) << first.message();
  ASSERT_TRUE(second.ok()) << second.message();
  EXPECT_NE(*first, *second);
  for (const std::string& folder : {*first, *second}) {
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(temp.path()));
    EXPECT_TRUE(
        std::regex_match(fs::path(folder).filename().string(), std::regex("Orvane-1\\.4\\.0-updater-[A-Za-z0-9]{6}")))
        << folder;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the nine permission bits. With 0700 other ordinary accounts can neither look
    // into the folder nor place files beside the installer.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST(CreateWorkingFolderTest, RefusesNamePartsThatLeaveTheFolder) {
  ScratchFolder temp;
  ScopedEnvVariable env("TMPDIR", temp.path());
  // The slash in "1.4.0/x" would split the single folder name into two path parts.
  for (const char* version : {"../../etc", "1.4.0/x", "..", ""}) {
    Result<std::string> folder = CreateWorkingFolder("Orvane", version);
    EXPECT_FALSE(folder.ok()) << version;
  }
  EXPECT_EQ(Listing(temp.path()), std::vector<std::string>{});
}

// A temporary folder that cannot be written: the hand-off fails before any
// clean-up or exit, with the operating system's text and error number.
struct UnwritableCase {
  const char* label;
  // A plain function pointer, so the lambdas in the table cannot capture anything. Each receives
  // the scratch folder of the running test, which does not exist yet when the table is built, and
  // returns the path for TMPDIR.
  std::string (*make_temp)(const ScratchFolder&);
  const char* text;
};

class UnwritableTempFolderTest : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableTempFolderTest, FailsWithTheOsErrorNumber) {
  ScratchFolder scratch;
  ScopedEnvVariable env("TMPDIR", GetParam().make_temp(scratch));
  if (std::string(GetParam().label) == "read-only folder" && ::geteuid() == 0) {
    GTEST_SKIP() << "permission bits do not stop the superuser";
  }
  PendingUpdate update;
  update.app_name = "Orvane";
  update.version = "1.4.0";
  int hook_calls = 0;
  // Both hooks raise the same counter, so a zero at the end shows that neither ran.
  InstallHooks hooks{[&] { ++hook_calls; }, [&](int) { ++hook_calls; }};
  const std::vector<std::uint8_t> bytes = {'M', 'Z', 0x90, 0x00};

  Status status = Install(bytes, update, hooks);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), GetParam().text);
  EXPECT_EQ(hook_calls, 0);
}

// A folder that refuses even the superuser. What it answers depends on how it
// is mounted (not permitted, or read-only), so ask it directly first.
TEST(UnwritableTempFolderTest, KernelFolderFailsWithItsOsErrorNumber) {
  if (!fs::is_directory("/sys/kernel")) GTEST_SKIP() << "no sysfs here";
  const std::string probe = "/sys/kernel/orvane-probe";
  ASSERT_NE(::mkdir(probe.c_str(), 0700), 0);
  // Copied at once, because later library or system calls may overwrite errno.
  const int expected_errno = errno;
  ScopedEnvVariable env("TMPDIR", "/sys/kernel");
  PendingUpdate update;
  update.app_name = "Orvane";
  update.version = "1.4.0";
  const std::vector<std::uint8_t> bytes = {'M', 'Z'};
  Status status = Install(bytes, update, InstallHooks{[] {}, [](int) {}});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(),
            std::string(std::strerror(expected_errno)) + " (os error " + std::to_string(expected_errno) + ")");
}

INSTANTIATE_TEST_SUITE_P(Table, UnwritableTempFolderTest,
                         ::testing::Values(UnwritableCase{"missing folder",
                                                          [](const ScratchFolder& s) { return s / "does-not-exist"; },
                                                          "No such file or directory (os error 2)"},
                                           UnwritableCase{"a file in its place",
                                                          [](const ScratchFolder& s) {
                                                            WriteWholeFile(s / "plain-file", "x");
                                                            return s / "plain-file";
                                                          },
                                                          "Not a directory (os error 20)"},
                                           UnwritableCase{"read-only folder",
                                                          [](const ScratchFolder& s) {
                                                            // The folder loses its write bits only after it
                                                            // exists. Mode 0555 still allows reading and
                                                            // entering, so what fails is creating an entry in
                                                            // it.
                                                            fs::create_directory(s / "read-only");
                                                            ::chmod((s / "read-only").c_str(), 0555);
                                                            return s / "read-only";
                                                          },
                                                          "Permission denied (os error 13)"}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "read-only folder" becomes "read_only_folder".
                           std::string name = info.param.label;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(WriteInstallerFileTest, WritesTheBytesUnderTheInstallerName) {
  ScratchFolder folder;
  // The zero in the middle would cut the content short if it were handled as a terminated string.
  const std::vector<std::uint8_t> bytes = {'M', 'Z', 1, 2, 3, 0, 255};
  Result<std::string> path = WriteInstallerFile(folder.path(), "Orvane", "1.4.0", InstallerKind::kNsis, bytes);
  ASSERT_TRUE(path.ok()) << path.message();
  EXPECT_EQ(*path, folder / "Orvane-1.4.0-installer.exe");
  EXPECT_EQ(ReadWholeFile(*path), std::string(bytes.begin(), bytes.end()));
}

// The file size limit makes the kernel stop the write part way, for real.
TEST(WriteInstallerFileTest, RemovesAFileThatCouldNotBeWrittenCompletely) {
  ScratchFolder folder;
  // 1 << 20 is 1,048,576 bytes, sixteen times the 65,536 allowed below, so the write has to hit
  // the limit.
  const std::vector<std::uint8_t> bytes(1 << 20, 0x5A);

  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ ends the process by default. While it is ignored, the write returns error 27 instead.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  // Starting from the old values keeps the hard limit, so an ordinary process may raise the soft
  // limit again afterwards.
  rlimit small = old_limit;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is only stored here. Limit and handler are restored before the assertions, since a
  // failing ASSERT returns from the test and would leave both changed for later ones.
  Result<std::string> path =
      WriteInstallerFile(folder.path(), "Orvane", "1.4.0", InstallerKind::kWindowsInstaller, bytes);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.message(), "File too large (os error 27)");
  EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{});
}

TEST(WriteInstallerFileTest, NeverWritesThroughANameThatIsAlreadyTaken) {
  ScratchFolder folder;
  ScratchFolder elsewhere;
  // The link dangles, as its target does not exist. A plain creating open would follow it and make
  // the file in the other folder.
  fs::create_symlink(elsewhere / "target", folder / "Orvane-1.4.0-installer.exe");
  const std::vector<std::uint8_t> bytes = {'M', 'Z'};
  Result<std::string> path = WriteInstallerFile(folder.path(), "Orvane", "1.4.0", InstallerKind::kNsis, bytes);
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.message(), "File exists (os error 17)");
  EXPECT_FALSE(fs::exists(elsewhere / "target"));
}

}  // namespace
}  // namespace orvane::updater
