/*
 * Checks which program is started for an address and which arguments reach it, with shell scripts
 * in place of real browsers. The fixture points PATH at a folder of its own and restores the old
 * value afterwards. A test first adds scripts for the programs that should seem installed, then
 * opens an address and reads back what the script wrote down. A program not added counts as
 * missing, which is how the fallbacks are reached.
 */
#include "platform/open_url.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

// A folder that stands in for the program search path, holding recording
// programs: each writes its arguments, one per line, to <name>.args.
class RecordingPath : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvane-open-url-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A record left from an earlier run would be taken for this test's result.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    // Only the recording folder and the shell the scripts need.
    ::setenv("PATH", (dir_.string() + ":/nonexistent").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }

  void AddRecorder(const std::string& name) {
    const fs::path script = dir_ / name;
    const fs::path out = dir_ / (name + ".args");
    // The record is written under a temporary name and then renamed, so a reader that sees the
    // .args file sees all of it. mv is called by its full path because PATH leads only to the
    // recording folder.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                          << ".tmp'\n/bin/mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // The arguments the recorder `name` received, once it has run.
  std::vector<std::string> Recorded(const std::string& name) {
    const fs::path out = dir_ / (name + ".args");
    // The program runs on its own after the open call returns, so its record is awaited for about
    // 10 seconds (1000 times 10 ms). If none appears the list is empty.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_;
  std::string old_path_;
};

TEST_F(RecordingPath, TheDefaultHandlerGetsTheAddressAsOneArgument) {
  AddRecorder("xdg-open");
  ASSERT_TRUE(OpenWithDefaultHandler("https://x.y --some-switch 'q' \"d\" $HOME;ls").ok());
  // A single line shows that no shell came between: one would have split the text at the spaces,
  // replaced $HOME and run ls.
  EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{"https://x.y --some-switch 'q' \"d\" $HOME;ls"});
}

TEST_F(RecordingPath, WithoutXdgOpenGioOpensTheAddress) {
  AddRecorder("gio");
  ASSERT_TRUE(OpenWithDefaultHandler("mailto:someone@example.org").ok());
  EXPECT_EQ(Recorded("gio"), (std::vector<std::string>{"open", "mailto:someone@example.org"}));
}

TEST_F(RecordingPath, WithoutAnyHandlerTheSystemTextIsReturned) {
  Status opened = OpenWithDefaultHandler("https://example.org/");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.message(), "No such file or directory (os error 2)");
}

TEST_F(RecordingPath, ANamedProgramGetsTheAddressAsOneArgument) {
  AddRecorder("firefox");
  ASSERT_TRUE(OpenWithProgram("firefox", "https://x.y --new-instance --profile /tmp").ok());
  EXPECT_EQ(Recorded("firefox"), std::vector<std::string>{"https://x.y --new-instance --profile /tmp"});
}

TEST_F(RecordingPath, AnAddressWithANulIsRefusedAndNothingStarts) {
  AddRecorder("xdg-open");
  AddRecorder("firefox");
  using namespace std::string_literals;
  const std::string address = "https://example.org/a\0--new-window"s;
  EXPECT_EQ(OpenWithDefaultHandler(address).message(), "Invalid argument (os error 22)");
  EXPECT_EQ(OpenWithProgram("firefox", address).message(), "Invalid argument (os error 22)");
  EXPECT_FALSE(fs::exists(dir_ / "xdg-open.args"));
  EXPECT_FALSE(fs::exists(dir_ / "firefox.args"));
}

TEST_F(RecordingPath, TheOpenerIsToldWhenTheProgramHasEndedAndNeverWhenNoneStarted) {
  AddRecorder("gio");  // xdg-open is missing: the fallback starts gio
  // Atomic because the callback may come on another thread while this one polls.
  std::atomic<int> ended{0};
  ASSERT_TRUE(OpenWithDefaultHandler("https://example.org/", [&ended] { ++ended; }).ok());
  EXPECT_EQ(Recorded("gio"), (std::vector<std::string>{"open", "https://example.org/"}));
  for (int i = 0; i < 1000 && ended == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ended, 1);

  EXPECT_FALSE(OpenWithProgram("firefox", "https://example.org/", [&ended] { ++ended; }).ok());
  // A call that must not come cannot be waited for, so a stray one gets 100 ms to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ended, 1);
}

TEST_F(RecordingPath, OtherSystemsOpenersMeanTheDefaultHandler) {
  AddRecorder("xdg-open");
  // No program called "start" is in the folder, so success means the name was not looked up as
  // given.
  ASSERT_TRUE(OpenWithProgram("start", "tel:123").ok());
  EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{"tel:123"});
}

TEST_F(RecordingPath, GioIsAskedToOpen) {
  AddRecorder("gio");
  ASSERT_TRUE(OpenWithProgram("gio", "https://example.org/").ok());
  // gio needs its "open" command before the address, and OpenWithProgram puts it there.
  EXPECT_EQ(Recorded("gio"), (std::vector<std::string>{"open", "https://example.org/"}));
}

}  // namespace
}  // namespace orvane::platform
