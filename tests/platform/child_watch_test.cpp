/*
 * Checks that children handed to `WatchChild` are reaped in the background by one shared thread,
 * which runs an optional callback when a child ends. Tests start a child with `StartShell`, hand
 * it over, then poll a counter or flag until the end has been told. The watch serves the whole
 * process, so each test waits for its watched children before it returns; one left over would
 * upset a later count.
 */
#include "platform/child_watch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testing/install_fixtures.h"
#include "tests/testing/run_captured.h"
#include "tests/testing/test_paths.h"

extern char** environ;

namespace orvane::platform {
namespace {

using orvane::testing::BinaryPath;
using orvane::testing::RunCaptured;
using orvane::testing::WaitForNoZombies;
using orvane::testing::ZombieChildren;

// Starts `/bin/sh -c script` as a child of this process; nobody waits for it.
pid_t StartShell(const std::string& script) {
  // `posix_spawn` wants pointers to writable characters, so the texts are held in local strings
  // that live until the call returns.
  std::string sh = "/bin/sh";
  std::string dash_c = "-c";
  std::string text = script;
  char* argv[] = {sh.data(), dash_c.data(), text.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, sh.c_str(), nullptr, nullptr, argv, environ), 0);
  return pid;
}

int ThreadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // `Threads:` is 8 characters long, and `stoi` skips the blanks between it and the number.
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// Polls every 10 ms and gives up after 30 seconds, so an end that is never told fails a test
// instead of hanging it.
bool WaitUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(ChildWatchTest, ManyChildrenAreReapedByOneThreadAndEachEndIsTold) {
  WatchChild(StartShell("exit 0"));  // the watch's thread now runs
  ASSERT_TRUE(WaitUntil([] { return WatchedChildren() == 0; }));
  // Counted only after the first child, so that the watch's own thread is included. Taken earlier,
  // the baseline would be one too low and the checks below would fail.
  const int threads = ThreadsOfThisProcess();

  constexpr int kChildren = 200;
  std::atomic<int> ended{0};
  for (int i = 0; i < kChildren; ++i) {
    // Some end at once, some a little later, one after another.
    WatchChild(StartShell(i % 2 ? "exit 3" : "sleep 0.3"), [&ended] { ++ended; });
  }
  EXPECT_LE(ThreadsOfThisProcess(), threads) << "no thread per child";
  ASSERT_TRUE(WaitUntil([&] { return ended == kChildren; })) << ended << " of " << kChildren << " told";
  EXPECT_EQ(WatchedChildren(), 0u);
  EXPECT_EQ(ZombieChildren(), std::vector<int>{});
  EXPECT_EQ(ThreadsOfThisProcess(), threads);
}

TEST(ChildWatchTest, AChildIsToldOnlyWhenItHasEnded) {
  // The child loops until this file exists, which lets the test decide when it ends. The process
  // number keeps simultaneous runs apart, and removing a leftover file stops the child from ending
  // at once.
  const std::filesystem::path gate =
      std::filesystem::temp_directory_path() / ("orvane-child-watch-" + std::to_string(::getpid()));
  std::filesystem::remove(gate);
  std::atomic<bool> ended{false};
  WatchChild(StartShell("while [ ! -e '" + gate.string() + "' ]; do sleep 0.05; done"), [&ended] { ended = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(ended);
  EXPECT_EQ(WatchedChildren(), 1u);
  std::ofstream(gate).put('x');
  EXPECT_TRUE(WaitUntil([&] { return ended.load(); }));
  EXPECT_EQ(WaitForNoZombies(), std::vector<int>{});
  std::filesystem::remove(gate);
}

TEST(ChildWatchTest, ChildrenNotHandedOverAreLeftToTheirOwner) {
  // As the engine's processes are: whoever started them collects their status.
  const pid_t own = StartShell("exit 7");
  std::atomic<bool> ended{false};
  WatchChild(StartShell("exit 0"), [&ended] { ended = true; });
  ASSERT_TRUE(WaitUntil([&] { return ended.load(); }));
  // Gives the watch time to collect the wrong child if it waited for any child instead of its own.
  // In that case `waitpid` below would return -1, because the status can be collected only once.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  ASSERT_EQ(::waitpid(own, &status, 0), own);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ChildWatchTest, ChildrenAreReapedEvenWhenNoDescriptorIsLeft) {
  // In a program of its own: it takes every descriptor it may have.
  auto probe = RunCaptured({BinaryPath("tests/orvane_probe_child_watch_probe")});
  EXPECT_EQ(probe.status, 0) << probe.out << probe.err;
  // Besides being told of all five ends, the probe must finish with nothing watched and no
  // zombies, so a callback without reaping would not pass.
  EXPECT_EQ(probe.out, "told 5 of 5, watched 0, zombies 0\n") << probe.err;
}

}  // namespace
}  // namespace orvane::platform
