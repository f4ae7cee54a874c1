/*
 * Checks running a program with a time limit and a cap on how much of its standard error is kept.
 * `Shell` wraps a script in a command, `RunBounded` runs it, and the outcome tells a normal exit,
 * a signal and a timeout apart. A program that starts and then fails is still an ok outcome; only
 * one that cannot be started is an error. `Ended` reads `/proc`, so the tests need Linux.
 */
#include "platform/bounded_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/testing/install_fixtures.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;
using orvane::testing::ReadWholeFile;

BoundedCommand Shell(const std::string& script, std::chrono::milliseconds timeout = 30s, std::size_t limit = 4096) {
  BoundedCommand c;
  c.argv = {"/bin/sh", "-c", script};
  c.timeout = timeout;
  c.error_output_limit = limit;
  return c;
}

// True once `pid` is gone or only a zombie waiting for its new parent.
bool Ended(int pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  // The line reads `pid (name) state ...`, and the name may itself contain `)`, so the last one is
  // the anchor. In `12 (a) b) Z 1` the state `Z` stands two characters after it.
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

TEST(BoundedProcessTest, ReportsHowTheProgramEndedAndWhatItWroteToStandardError) {
  struct Case {
    const char* script;
    bool exited;
    int status;
    int signal;
    const char* error_output;
  };
  // The last script signals its own shell with SIGTERM, number 15, so `exited` is false and the
  // status stays 0. Its line on standard output must not turn up in the error output.
  const Case cases[] = {
      {"exit 0", true, 0, 0, ""},
      {"echo 'bwrap: refused' >&2; exit 3", true, 3, 0, "bwrap: refused\n"},
      {"echo on-stdout; kill -TERM $$", false, 0, 15, ""},
  };
  for (const Case& c : cases) {
    auto outcome = RunBounded(Shell(c.script));
    ASSERT_TRUE(outcome.ok()) << c.script << ": " << outcome.message();
    EXPECT_FALSE(outcome->timed_out) << c.script;
    EXPECT_EQ(outcome->exited, c.exited) << c.script;
    EXPECT_EQ(outcome->exit_status, c.status) << c.script;
    EXPECT_EQ(outcome->signal, c.signal) << c.script;
    EXPECT_EQ(outcome->error_output, c.error_output) << c.script;
  }
}

TEST(BoundedProcessTest, GivesTheDataAtFd3AndNoOtherDescriptorOfOurs) {
  // A descriptor of ours without close-on-exec, at a number the child can test.
  int ours = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(ours, 0);
  ASSERT_EQ(::dup2(ours, 47), 47);
  BoundedCommand c = Shell("cat <&3 >&2; if [ -e /proc/self/fd/47 ]; then echo leaked >&2; fi");
  // The length is given because the data contains zero bytes; without it the string would end at
  // the first one.
  c.data_at_fd3 = std::string("\x06\x00\x00\x00\x00\x00\xff\x7f", 8);
  auto outcome = RunBounded(c);
  ::close(47);
  ::close(ours);
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_EQ(outcome->error_output, c.data_at_fd3);
  EXPECT_TRUE(outcome->exited);
}

TEST(BoundedProcessTest, AtTheTimeBoundKillsTheProgramAndEverythingItStarted) {
  auto started = std::chrono::steady_clock::now();
  // The shell prints the process number of its background `sleep`, so the error output is exactly
  // what `stoi` needs below. `wait` keeps the shell itself alive past the 300 ms limit.
  auto outcome = RunBounded(Shell("sleep 60 & echo $! >&2; wait", 300ms));
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_TRUE(outcome->timed_out);
  EXPECT_FALSE(outcome->exited);
  int grandchild = std::stoi(outcome->error_output);
  // The `sleep` is not a child of this process and cannot be waited for, so its end is polled for
  // up to 10 seconds.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (!Ended(grandchild) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(Ended(grandchild)) << "what the program started was left running";
}

TEST(BoundedProcessTest, ReturnsWhenTheProgramEndsThoughSomethingItStartedHoldsStandardErrorOpen) {
  auto started = std::chrono::steady_clock::now();
  // The `sleep` inherits standard error and keeps the pipe open for 60 seconds after the shell has
  // gone. Waiting for end of file would take that long, so the 30-second check proves that the
  // shell's own exit ends the run.
  auto outcome = RunBounded(Shell("sleep 60 & echo started >&2; exit 4", 60s));
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_FALSE(outcome->timed_out);
  EXPECT_TRUE(outcome->exited);
  EXPECT_EQ(outcome->exit_status, 4);
  EXPECT_EQ(outcome->error_output, "started\n");
}

TEST(BoundedProcessTest, KeepsAtMostTheLimitOfStandardErrorAndStillDrainsIt) {
  // 1 MiB written: a child blocked on a full pipe would never exit.
  auto outcome = RunBounded(Shell("head -c 1048576 /dev/zero | tr '\\0' x >&2", 30s, 1000));
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_FALSE(outcome->timed_out);
  EXPECT_TRUE(outcome->exited);
  EXPECT_EQ(outcome->error_output, std::string(1000, 'x'));
}

TEST(BoundedProcessTest, AProgramThatCannotStartIsAnErrorWithTheSystemsText) {
  // The first path does not exist; the second exists but cannot be executed.
  for (const char* program : {"/nonexistent/bwrap", "/dev/null"}) {
    BoundedCommand c;
    c.argv = {program};
    c.timeout = 5s;
    auto outcome = RunBounded(c);
    ASSERT_FALSE(outcome.ok()) << program;
    EXPECT_NE(outcome.message().find("(os error"), std::string::npos) << outcome.message();
  }
  EXPECT_FALSE(RunBounded(BoundedCommand{}).ok());
}

}  // namespace
}  // namespace orvane::platform
