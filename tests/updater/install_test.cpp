#include "updater/install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/testing/install_fixtures.h"
#include "tests/testing/zip_builder.h"

namespace orvane::updater {
namespace {

using orvane::testing::BuildZip;
using orvane::testing::ReadRecordedArguments;
using orvane::testing::ReadWholeFile;
using orvane::testing::RecorderScript;
using orvane::testing::ScopedEnvVariable;
using orvane::testing::ScratchFolder;
using orvane::testing::WaitForFile;
using orvane::testing::WaitForNoZombies;
using orvane::testing::WriteWholeFile;
using orvane::testing::ZipEntry;
using Args = std::vector<std::string>;
namespace fs = std::filesystem;

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// What the hooks saw, in order.
struct HookLog {
  std::vector<std::string> events;

  InstallHooks Hooks(const std::string& cleanup_marker = "") {
    return InstallHooks{[this, cleanup_marker] {
                          events.push_back("cleanup");
                          if (!cleanup_marker.empty()) WriteWholeFile(cleanup_marker, "done");
                        },
                        [this](int status) { events.push_back("exit " + std::to_string(status)); }};
  }
};

class HandOffTest : public ::testing::Test {
 protected:
  HandOffTest() : temp_env_("TMPDIR", temp_ / "tmp"), systemroot_env_("SYSTEMROOT", std::nullopt) {
    fs::create_directory(temp_ / "tmp");
  }

  PendingUpdate Update(Args process_args, InstallMode mode = InstallMode::kPassive, Args installer_args = {}) {
    PendingUpdate update;
    update.app_name = "Orvane";
    update.current_version = "1.3.0";
    update.version = "1.4.0";
    update.args = std::move(process_args);
    update.settings.windows.install_mode = mode;
    update.settings.windows.installer_args = std::move(installer_args);
    return update;
  }

  ScratchFolder temp_;
  ScratchFolder records_;
  ScopedEnvVariable temp_env_;
  ScopedEnvVariable systemroot_env_;
};

struct ModeCase {
  const char* label;
  InstallMode mode;
  Args installer_args;
  Args switches;
};

class ZipHandOffTest : public HandOffTest, public ::testing::WithParamInterface<ModeCase> {};

// A ZIP release holding an executable script named like an installer: it is
// unpacked, started with the mode's switches, /UPDATE, /ARGS, the program's
// arguments and the installer arguments, after the clean-up, and the process
// would then end with status 0.
TEST_P(ZipHandOffTest, StartsTheUnpackedInstallerWithTheModesArguments) {
  const std::string record = records_ / "argv";
  const std::string marker = records_ / "cleanup";
  const std::string seen = records_ / "cleanup-seen";
  const std::string script =
      RecorderScript(record, "if [ -e '" + marker + "' ]; then echo before; else echo after; fi > '" + seen + "'\n");
  const std::vector<std::uint8_t> artefact = BuildZip({
      ZipEntry::File("README.txt", "Orvane 1.4.0"),
      ZipEntry::File("Orvane_1.4.0_x64-setup.exe", script, 0755),
  });
  const Args process = {"--tab", "--profile=work", "C:\\Users\\me\\file.txt"};
  HookLog log;

  Status status = Install(artefact, Update(process, GetParam().mode, GetParam().installer_args), log.Hooks(marker));
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(log.events, (std::vector<std::string>{"cleanup", "exit 0"}));

  ASSERT_TRUE(WaitForFile(record));
  Args expected = GetParam().switches;
  expected.insert(expected.end(), {"/UPDATE", "/ARGS"});
  expected.insert(expected.end(), process.begin(), process.end());
  expected.insert(expected.end(), GetParam().installer_args.begin(), GetParam().installer_args.end());
  EXPECT_EQ(ReadRecordedArguments(record), expected);
  EXPECT_EQ(ReadWholeFile(seen), "before\n") << "the clean-up runs before the installer starts";

  // The working folder and the installer stay for the installer.
  const std::vector<std::string> made = Listing(temp_ / "tmp");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(fs::exists(temp_ / ("tmp/" + made[0] + "/Orvane_1.4.0_x64-setup.exe")));
  EXPECT_EQ(WaitForNoZombies(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZipHandOffTest,
    ::testing::Values(ModeCase{"passive", InstallMode::kPassive, {}, {"/P", "/R"}},
                      ModeCase{
                          "passive_with_installer_args", InstallMode::kPassive, {"/D=C:\\Apps\\Orvane"}, {"/P", "/R"}},
                      ModeCase{"basicUi", InstallMode::kBasicUi, {"/NCRC"}, {}},
                      ModeCase{"quiet", InstallMode::kQuiet, {"/NCRC", "/LOG"}, {"/S", "/R"}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.label); });

// Installer arguments and process arguments go in unquoted: one holding a blank
// reaches the installer as two (the executable installer reads its own command
// line after /ARGS).
TEST_F(HandOffTest, PassesArgumentsToTheExecutableInstallerUnquoted) {
  const std::string record = records_ / "argv";
  const std::vector<std::uint8_t> artefact = BuildZip({ZipEntry::File("setup.exe", RecorderScript(record), 0755)});
  HookLog log;
  ASSERT_TRUE(Install(artefact, Update({"two words"}), log.Hooks()).ok());
  ASSERT_TRUE(WaitForFile(record));
  EXPECT_EQ(ReadRecordedArguments(record), (Args{"/P", "/R", "/UPDATE", "/ARGS", "two", "words"}));
}

// A package goes to msiexec.exe (found on the search path while SYSTEMROOT is
// unset). The temporary folder holds a blank and a double quote, and the
// package path still arrives as one argument.
TEST_F(HandOffTest, StartsMsiexecWithThePackagePathAsOneArgument) {
  const std::string tricky_temp = temp_ / "Ada Lovelace \"AL\" Temp";
  fs::create_directory(tricky_temp);
  ScopedEnvVariable temp_env("TMPDIR", tricky_temp);
  const std::string record = records_ / "argv";
  ScratchFolder bin;
  WriteWholeFile(bin / "msiexec.exe", RecorderScript(record), 0755);
  const char* path = std::getenv("PATH");
  ScopedEnvVariable path_env("PATH", bin.path() + ":" + (path ? path : "/usr/bin:/bin"));

  std::vector<std::uint8_t> package = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  package.resize(4096, 0x42);
  HookLog log;
  Status status = Install(package, Update({"--tab", "two words", ""}), log.Hooks());
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(log.events, (std::vector<std::string>{"cleanup", "exit 0"}));

  const std::vector<std::string> made = Listing(tricky_temp);
  ASSERT_EQ(made.size(), 1u);
  const std::string written = tricky_temp + "/" + made[0] + "/Orvane-1.4.0-installer.msi";
  EXPECT_EQ(ReadWholeFile(written), std::string(package.begin(), package.end()));

  ASSERT_TRUE(WaitForFile(record));
  EXPECT_EQ(ReadRecordedArguments(record), (Args{"/i", written, "/passive", "/promptrestart", "AUTOLAUNCHAPP=True",
                                                 R"(LAUNCHAPPARGS=--tab "two words" "")"}));
}

// Bytes starting with MZ are written as the executable installer whatever they
// are. Here the launch cannot work (they are no program for this system): that
// goes unnoticed, and the process ends with status 0 all the same.
TEST_F(HandOffTest, WritesAnExecutableAndEndsEvenWhenTheLaunchFails) {
  const std::vector<std::uint8_t> bytes = {'M', 'Z', 0x90, 0x00, 0x03, 0x00, 0x00, 0x00};
  HookLog log;
  Status status = Install(bytes, Update({}), log.Hooks());
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(log.events, (std::vector<std::string>{"cleanup", "exit 0"}));
  const std::vector<std::string> made = Listing(temp_ / "tmp");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(ReadWholeFile(temp_ / ("tmp/" + made[0] + "/Orvane-1.4.0-installer.exe")),
            std::string(bytes.begin(), bytes.end()));
}

// The application ends while a hand-off prepares its installer: nothing is
// launched, no clean-up or exit runs, and the working folder (with the unpacked
// or written installer in it) is removed, whatever kind the artefact was.
TEST_F(HandOffTest, ACancelledHandOffLeavesNoWorkingFolderAndStartsNothing) {
  const std::string record = records_ / "argv";
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> package = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  package.resize(4096, 0x42);
  const std::vector<Case> cases = {
      {"zip", BuildZip({ZipEntry::File("setup.exe", RecorderScript(record), 0755), ZipEntry::Directory("docs"),
                        ZipEntry::File("docs/notes.txt", "notes")})},
      {"executable", {'M', 'Z', 0x90, 0x00, 0x03, 0x00}},
      {"package", package},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    cancellation::CancelSource ending;
    ending.Cancel();
    // Prepared under a cancelled token: the files are written, then taken away again.
    Result<PreparedInstaller> prepared = PrepareInstaller(c.bytes, "Orvane", "1.4.0", ending.token());
    EXPECT_EQ(prepared.ok() ? std::string("prepared") : prepared.message(), kHandOffCancelledText);
    EXPECT_EQ(Listing(temp_ / "tmp"), std::vector<std::string>{});

    HookLog log;
    InstallHooks hooks = log.Hooks();
    hooks.cancel = ending.token();
    Status status = Install(c.bytes, Update({}), hooks);
    EXPECT_EQ(status.ok() ? std::string("installed") : status.message(), kHandOffCancelledText);
    EXPECT_EQ(log.events, std::vector<std::string>{});
    EXPECT_EQ(Listing(temp_ / "tmp"), std::vector<std::string>{});
  }
  EXPECT_FALSE(fs::exists(record)) << "no installer was started";
}

// Failures before the clean-up: an error text, no clean-up, no exit.
TEST_F(HandOffTest, FailsBeforeTheCleanUpAndKeepsTheApplicationRunning) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* text;
    std::size_t folders_made;
  };
  const std::vector<Case> cases = {
      {"unknown kind", {'P', 'K', 3}, "invalid updater binary format", 0},
      {"empty", {}, "invalid updater binary format", 0},
      {"ELF program", {0x7F, 'E', 'L', 'F', 2, 1, 1, 0}, "invalid updater binary format", 0},
      {"ZIP without installer", BuildZip({ZipEntry::File("bin/setup.exe", "x")}),
       "binary for the current target not found in the archive", 1},
      {"ZIP leaving its folder", BuildZip({ZipEntry::File("../setup.exe", "x")}), "Path contains '..'", 1},
  };
  for (const Case& c : cases) {
    ScratchFolder temp;
    ScopedEnvVariable env("TMPDIR", temp.path());
    HookLog log;
    Status status = Install(c.bytes, Update({"--tab"}), log.Hooks());
    ASSERT_FALSE(status.ok()) << c.label;
    EXPECT_EQ(status.message(), c.text) << c.label;
    EXPECT_EQ(log.events, std::vector<std::string>{}) << c.label;
    EXPECT_EQ(Listing(temp.path()).size(), c.folders_made) << c.label;
  }
}

// Without an exit hook the hand-off really ends the process, with status 0.
// (A forked child, so that it shares this test's folders.)
TEST_F(HandOffTest, EndsTheProcessWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string record = records_ / "argv";
  const std::vector<std::uint8_t> artefact = BuildZip({ZipEntry::File("setup.exe", RecorderScript(record), 0755)});
  EXPECT_EXIT(
      {
        InstallHooks hooks;
        hooks.pre_exit_cleanup = [] {};
        (void)Install(artefact, Update({"--tab"}), hooks);
        std::fprintf(stderr, "hand-off returned\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_TRUE(WaitForFile(record));
  EXPECT_EQ(ReadRecordedArguments(record), (Args{"/P", "/R", "/UPDATE", "/ARGS", "--tab"}));
}

}  // namespace
}  // namespace orvane::updater
