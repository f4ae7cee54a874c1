/*
 * Starts small recorder scripts through `ShellExecuteOpen` and checks what the new process
 * receives and inherits. A test writes a script with an .exe name into a scratch folder, starts
 * it, waits for its record file and then reads the facts from disk. The parameter string is split
 * by Windows quoting rules although the program runs on Linux. The other tests cover the search
 * path, start errors, zombies, and separation from the parent's session and descriptors.
 */
#include "platform/shell_execute.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/windows_cmdline.h"
#include "tests/testing/install_fixtures.h"

namespace orvane::platform {
namespace {

using orvane::testing::ReadRecordedArguments;
using orvane::testing::ReadWholeFile;
using orvane::testing::RecorderScript;
using orvane::testing::ScopedEnvVariable;
using orvane::testing::ScratchFolder;
using orvane::testing::WaitForFile;
using orvane::testing::WaitForNoZombies;
using orvane::testing::WriteWholeFile;
using Args = std::vector<std::string>;

struct ParametersCase {
  const char* parameters;
  Args expected;
};

class ShellExecuteArgumentsTest : public ::testing::TestWithParam<ParametersCase> {};

TEST_P(ShellExecuteArgumentsTest, StartedProgramReceivesTheWindowsReadingOfItsParameters) {
  ScratchFolder dir;
  const std::string record = dir / "argv";
  WriteWholeFile(dir / "Recorder.exe", RecorderScript(record), 0755);

  ASSERT_TRUE(ShellExecuteOpen(dir / "Recorder.exe", GetParam().parameters).ok());
  // A successful start only means that the program is running, so the record has to be awaited
  // before it is read.
  ASSERT_TRUE(WaitForFile(record));
  EXPECT_EQ(ReadRecordedArguments(record), GetParam().expected);
  // Checked against the project's own splitter as well as the table, so the two readings of a
  // command line cannot drift apart.
  EXPECT_EQ(ReadRecordedArguments(record), windows_cmdline::SplitArguments(GetParam().parameters));
}

// Backslashes are plain unless a quote follows, so `C:\dir\` before a space keeps both, while `\"`
// gives a quote. Inside quotes, `""` stands for one quote: in `"--tab ""two words"""` the first
// pair opens the inner text, the next pair ends it and the last quote closes the argument. A lone
// `""` is an empty argument, whereas empty parameters give no argument at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellExecuteArgumentsTest,
    ::testing::Values(ParametersCase{"", {}},
                      ParametersCase{"/P /R /UPDATE /ARGS --tab", {"/P", "/R", "/UPDATE", "/ARGS", "--tab"}},
                      ParametersCase{R"("two words" C:\dir\ "q\"uote" "")",
                                     {"two words", R"(C:\dir\)", R"(q"uote)", ""}},
                      ParametersCase{R"(LAUNCHAPPARGS="--tab ""two words""")", {R"(LAUNCHAPPARGS=--tab "two words")"}},
                      // No command interpreter: its characters are plain text.
                      ParametersCase{R"(a;b $(touch x) `touch y` | > z 'q' * $HOME)",
                                     {"a;b", "$(touch", "x)", "`touch", "y`", "|", ">", "z", "'q'", "*", "$HOME"}}));

TEST(ShellExecuteTest, FindsABareProgramNameOnTheSearchPath) {
  ScratchFolder dir;
  const std::string record = dir / "argv";
  WriteWholeFile(dir / "finder-test.exe", RecorderScript(record), 0755);
  const char* path = std::getenv("PATH");
  // The scratch folder goes in front and the old path stays behind it, since the script may need
  // ordinary tools from there.
  ScopedEnvVariable env("PATH", dir.path() + ":" + (path ? path : "/usr/bin:/bin"));

  ASSERT_TRUE(ShellExecuteOpen("finder-test.exe", "found").ok());
  ASSERT_TRUE(WaitForFile(record));
  EXPECT_EQ(ReadRecordedArguments(record), Args{"found"});
}

TEST(ShellExecuteTest, ReportsAProgramThatCannotBeStarted) {
  ScratchFolder dir;
  // With no execute bit set, starting it is denied even to root, so the result does not depend on
  // who runs the tests.
  WriteWholeFile(dir / "not-executable.exe", "#!/bin/sh\n", 0644);

  Status missing = ShellExecuteOpen(dir / "missing.exe", "/P");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "No such file or directory (os error 2)");

  Status not_executable = ShellExecuteOpen(dir / "not-executable.exe", "/P");
  ASSERT_FALSE(not_executable.ok());
  EXPECT_EQ(not_executable.message(), "Permission denied (os error 13)");
}

TEST(ShellExecuteTest, LeavesNoZombieWhenTheProgramEnds) {
  ScratchFolder dir;
  const std::string record = dir / "argv";
  WriteWholeFile(dir / "Quick.exe", RecorderScript(record), 0755);

  for (int i = 0; i < 3; ++i) {
    // Without this, the wait below would be satisfied by the record of the round before.
    std::filesystem::remove(record);
    ASSERT_TRUE(ShellExecuteOpen(dir / "Quick.exe", "x").ok());
    ASSERT_TRUE(WaitForFile(record));
  }
  EXPECT_EQ(WaitForNoZombies(), std::vector<int>{});
}

// The installer must outlive this process and must not hold its files open.
TEST(ShellExecuteTest, StartsTheProgramInItsOwnSessionWithoutOurDescriptors) {
  ScratchFolder dir;
  const std::string record = dir / "argv";
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);  // deliberately without close-on-exec
  // `dup2` makes a copy without close-on-exec, so it reaches the new program unless the start
  // closes it. A number as high as 200 is unlikely to be taken by the script's own shell.
  constexpr int kLeaked = 200;
  ASSERT_EQ(::dup2(pipe_fds[1], kLeaked), kLeaked);
  // `$$` is the process id of the shell running the script, so both facts describe the started
  // process itself and not the `cat` it runs.
  const std::string facts = "cat /proc/$$/stat > '" + (dir / "stat") +
                            "'\n"
                            "if [ -e /proc/$$/fd/" +
                            std::to_string(kLeaked) + " ]; then echo open; else echo closed; fi > '" + (dir / "fd") +
                            "'\n";
  WriteWholeFile(dir / "Facts.exe", RecorderScript(record, facts), 0755);

  // The result is kept and checked only after the descriptors are closed, because a failing ASSERT
  // returns at once and would leave them open for later tests.
  Status started = ShellExecuteOpen(dir / "Facts.exe", "");
  ::close(kLeaked);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  ASSERT_TRUE(started.ok()) << started.message();
  ASSERT_TRUE(WaitForFile(record));

  EXPECT_EQ(ReadWholeFile(dir / "fd"), "closed\n");
  // /proc/<pid>/stat: pid (comm) state ppid pgrp session ...
  const std::string stat = ReadWholeFile(dir / "stat");
  // The name in parentheses may itself hold spaces or parentheses, so the fields after it are read
  // from the last `)`. For "77 (Facts.exe) S 1 77 77" the head gives pid 77 and the tail gives
  // state S, parent 1, group 77 and session 77.
  std::istringstream head(stat.substr(0, stat.find(' ')));
  std::istringstream tail(stat.substr(stat.rfind(')') + 1));
  std::string pid, state, ppid, pgrp, session;
  head >> pid;
  tail >> state >> ppid >> pgrp >> session;
  // A session has the id of the process that created it, so equality means the program leads a
  // session of its own.
  EXPECT_EQ(session, pid) << stat;
}

}  // namespace
}  // namespace orvane::platform
