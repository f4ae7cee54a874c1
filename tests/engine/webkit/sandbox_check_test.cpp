/*
 * Checks the test run that tells whether the web process sandbox can start. The pure parts come
 * first: turning the outcome of a finished process into a verdict, turning a verdict into error
 * and dialog texts, and building the arguments and filter of the run. Then the whole check runs
 * against small shell scripts in place of the tools, and finally against the real tools of the
 * machine. A verdict carries its kind, the missing tools and a detail line, and the texts are made
 * from these alone.
 */
#include "engine/webkit/sandbox_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/testing/install_fixtures.h"

namespace orvane::engine::webkit {
namespace {

using namespace std::chrono_literals;
using Kind = SandboxVerdict::Kind;
using orvane::testing::ScratchFolder;
using orvane::testing::WriteWholeFile;

// An outcome for a process that ended by itself; the other ways to end are set up field by field
// in the test below.
platform::BoundedOutcome Exited(int status, std::string error_output = "") {
  platform::BoundedOutcome o;
  o.exited = true;
  o.exit_status = status;
  o.error_output = std::move(error_output);
  return o;
}

TEST(SandboxCheckTest, JudgesEachWayTheCheckCanEnd) {
  platform::BoundedOutcome hung;
  hung.timed_out = true;
  platform::BoundedOutcome killed;
  killed.signal = 9;
  platform::BoundedOutcome lost;
  lost.status_unknown = true;
  // Copied after the status was marked unknown, so the two differ only in the error output, and
  // that alone turns usable into refused.
  platform::BoundedOutcome lost_saying = lost;
  lost_saying.error_output = "bwrap: setting up uid map: Permission denied\n";
  struct Case {
    Result<platform::BoundedOutcome> outcome;
    Kind kind;
    std::string detail;
  };
  // Status 0 is usable even with a warning printed. In the detail, a line break with its tab
  // becomes one space and the final line break goes. The escape byte is dropped but its visible
  // rest "[31m" stays, and the invalid byte 0xFF becomes the replacement character.
  const Case cases[] = {
      {Exited(0), Kind::kUsable, ""},
      {Exited(0, "bwrap: a warning\n"), Kind::kUsable, ""},
      {Exited(1, "bwrap: No permissions to create a new namespace.\n"), Kind::kRefused,
       "bwrap: No permissions to create a new namespace. (it ended with status 1)"},
      {Exited(1, "bwrap: loopback: Failed RTM_NEWADDR:\n\tOperation not permitted\n"), Kind::kRefused,
       "bwrap: loopback: Failed RTM_NEWADDR: Operation not permitted (it ended with status 1)"},
      {Exited(1), Kind::kRefused, "it ended with status 1"},
      {hung, Kind::kRefused, "it did not finish within 10 s and was stopped"},
      {killed, Kind::kRefused, "it was ended by signal 9"},
      {lost, Kind::kUsable, ""},
      {lost_saying, Kind::kRefused, "bwrap: setting up uid map: Permission denied (its status is unknown)"},
      {Error("Permission denied (os error 13)"), Kind::kRefused,
       "/usr/bin/bwrap could not be started: Permission denied (os error 13)"},
      // A terminal escape and invalid UTF-8 from the program do not reach the dialog as such.
      {Exited(1, "bwrap: \x1b[31mno\xff\n"), Kind::kRefused, "bwrap: [31mno\xEF\xBF\xBD (it ended with status 1)"},
  };
  for (const Case& c : cases) {
    // The limit passed here only feeds the text of the timed-out case, where 10s reads as "10 s";
    // nothing is run.
    SandboxVerdict v = JudgeSandboxProbe("/usr/bin/bwrap", c.outcome, 10s);
    EXPECT_EQ(v.kind, c.kind) << c.detail;
    EXPECT_EQ(v.detail, c.detail);
  }
}

TEST(SandboxCheckTest, TheErrorAndTheDialogSayWhatIsMissingOrRefusedAndWhatToDo) {
  // Both tools are listed to check that the names are joined with commas and that both packages
  // are suggested.
  SandboxVerdict missing{Kind::kToolsMissing, {"/usr/bin/bwrap", "/usr/bin/xdg-dbus-proxy"}, ""};
  EXPECT_EQ(SandboxErrorText(missing),
            "the web process sandbox cannot start: /usr/bin/bwrap, /usr/bin/xdg-dbus-proxy not found (install the "
            "bubblewrap and xdg-dbus-proxy packages)");
  MissingEngineDialog d = SandboxDialogTexts(missing);
  EXPECT_EQ(d.title, "Error");
  EXPECT_NE(d.content.find("Missing: /usr/bin/bwrap, /usr/bin/xdg-dbus-proxy"), std::string::npos) << d.content;
  EXPECT_NE(d.content.find("sudo apt install bubblewrap xdg-dbus-proxy"), std::string::npos) << d.content;

  // The detail contains markup characters on purpose: the error text must keep them as they are,
  // while the dialog must escape them.
  SandboxVerdict refused{Kind::kRefused, {}, "bwrap: <b>no</b> & \"never\" (it ended with status 1)"};
  EXPECT_EQ(SandboxErrorText(refused),
            "the web process sandbox cannot start: bubblewrap was refused: bwrap: <b>no</b> & \"never\" (it ended "
            "with status 1) (it needs unprivileged user namespaces)");
  d = SandboxDialogTexts(refused);
  EXPECT_EQ(d.title, "Error");
  // The dialog renders markup: what the program said is shown as text.
  EXPECT_NE(d.content.find("bubblewrap said: bwrap: &lt;b&gt;no&lt;/b&gt; &amp; &quot;never&quot;"), std::string::npos)
      << d.content;
  EXPECT_NE(d.content.find("user namespaces"), std::string::npos);
}

TEST(SandboxCheckTest, TheCheckAsksForTheNamespacesAndTheFilterOfAWebProcess) {
  std::vector<std::string> args = SandboxProbeArguments("/usr/bin/bwrap");
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args.front(), "/usr/bin/bwrap");
  for (const char* option :
       {"--unshare-uts", "--unshare-pid", "--unshare-net", "--proc", "--dev", "--die-with-parent"}) {
    EXPECT_NE(std::find(args.begin(), args.end(), option), args.end()) << option;
  }
  auto seccomp = std::find(args.begin(), args.end(), "--seccomp");
  ASSERT_NE(seccomp, args.end());
  // The number after the option is the descriptor bubblewrap reads the filter from. The strict
  // script further down reads descriptor 3 too, so they have to change together.
  EXPECT_EQ(*(seccomp + 1), "3");
  // One classic BPF instruction takes 8 bytes: a 16-bit code, two 8-bit jumps and a 32-bit value.
  EXPECT_EQ(SandboxProbeFilter().size() % 8, 0u);  // whole BPF instructions
}

// Real programs on the tools' paths: stand-ins that record and judge what they are given.
TEST(SandboxCheckTest, RunsTheCheckAndJudgesWhatTheToolsDo) {
  ScratchFolder dir;
  const std::string proxy = dir / "xdg-dbus-proxy";
  WriteWholeFile(proxy, "#!/bin/sh\nexit 0\n", 0755);
  // Succeeds only when given the arguments of the check and the filter at fd 3.
  const std::string strict = dir / "bwrap-strict";
  std::string expected;
  for (const std::string& a : SandboxProbeArguments("x")) expected += (expected.empty() ? "" : " ") + a;
  expected = expected.substr(2);  // without the program
  // The arguments are placed in single quotes, so none may contain one. The filter is compared as
  // 16 hex digits, which is 8 bytes or one instruction. Separate messages and exit codes show in
  // the detail which of the two checks failed.
  WriteWholeFile(strict,
                 "#!/bin/sh\n[ \"$*\" = '" + expected +
                     "' ] || { echo \"bwrap: unexpected arguments: $*\" >&2; exit 2; }\n"
                     "[ \"$(od -An -tx1 <&3 | tr -d ' \\n')\" = 060000000000ff7f ] || { echo 'bwrap: no filter' >&2; "
                     "exit 3; }\n",
                 0755);
  const std::string refusing = dir / "bwrap-refusing";
  WriteWholeFile(refusing,
                 "#!/bin/sh\necho 'bwrap: Creating new namespace failed: Operation not permitted' >&2\nexit 1\n", 0755);
  const std::string hanging = dir / "bwrap-hanging";
  // With exec the shell becomes the sleep, so stopping the started process ends the sleep itself
  // and leaves no child running.
  WriteWholeFile(hanging, "#!/bin/sh\nexec sleep 60\n", 0755);
  const std::string not_a_program = dir / "bwrap-data";
  // The script would succeed if run; only the missing execute permission sets it apart.
  WriteWholeFile(not_a_program, "#!/bin/sh\nexit 0\n", 0644);

  SandboxVerdict v = CheckSandbox({strict, proxy}, 30s);
  EXPECT_EQ(v.kind, Kind::kUsable) << v.detail;

  v = CheckSandbox({refusing, proxy}, 30s);
  EXPECT_EQ(v.kind, Kind::kRefused);
  EXPECT_EQ(v.detail, "bwrap: Creating new namespace failed: Operation not permitted (it ended with status 1)");

  auto started = std::chrono::steady_clock::now();
  v = CheckSandbox({hanging, proxy}, 300ms);
  // Well above the 300 ms limit for slow machines, yet far below the 60 s sleep, so waiting for
  // the program to end would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(v.kind, Kind::kRefused);
  EXPECT_EQ(v.detail, "it did not finish within 300 ms and was stopped");

  // A path that does not exist and one that exists without being a program both count as missing,
  // in the order given.
  v = CheckSandbox({dir / "absent", "/dev/null"}, 30s);
  EXPECT_EQ(v.kind, Kind::kToolsMissing);
  EXPECT_EQ(v.missing, (std::vector<std::string>{dir / "absent", "/dev/null"}));
  v = CheckSandbox({not_a_program, proxy}, 30s);
  EXPECT_EQ(v.missing, (std::vector<std::string>{not_a_program}));
}

// This machine runs every web process of the tests in the sandbox, so the check
// must find it usable here: a check stricter than the engine would stop a working program.
TEST(SandboxCheckTest, TheRealBubblewrapPassesWhereTheEngineSandboxWorks) {
  // No limit is passed, so this runs with the check's default time and the tool paths the engine
  // reports.
  SandboxVerdict v = CheckSandbox(WebKitSandboxTools());
  EXPECT_EQ(v.kind, Kind::kUsable) << SandboxErrorText(v);
}

}  // namespace
}  // namespace orvane::engine::webkit
