/*
 * Checks how the application starts, fails and exits, and the small rules behind it. Behaviour
 * that ends the process is tested from outside: a probe program is run as a child with a variant
 * name as its argument, and its exit status, standard output and standard error are compared. The
 * remaining tests call the fixed-runtime rule, the named thread helper and the plugin builder
 * directly in the test process.
 */
#include "app/run.h"

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/named_thread.h"
#include "tests/testing/run_captured.h"
#include "tests/testing/test_paths.h"

namespace orvane::app {
namespace {

using orvane::testing::BinaryPath;
using orvane::testing::RunCaptured;
using ::testing::HasSubstr;

// A failed start ends with status 101, which would take the test process down with it, so each
// variant gets its own child process. The expected output also fixes the order of the steps: a
// failed setup hook, for example, has already printed `windows` but never reaches `setup`.
TEST(RunTest, ExitStatusesAndFatalTexts) {
  struct Case {
    std::string variant;
    int status;
    std::string err;  // exact standard error
    std::string out;  // exact standard output
  };
  const Case cases[] = {
      {"ok", 0, "", "windows\nsetup\nexit event\n"},
      {"bad-url", 101, "the generated Bridge `Context` panicked during creation\n", ""},
      {"bad-version", 101, "the generated Bridge `Context` panicked during creation\n", ""},
      {"bad-permission-pattern", 101, "the generated Bridge `Context` panicked during creation\n", ""},
      {"invalid-plugin", 101, "valid plugin\n", ""},
      {"loop-fails", 101, "error while running bridge application: failed to initialize GTK: cannot open display :99\n",
       ""},
      {"plugin-setup-fails", 101,
       "error while running bridge application: plugin updater failed to initialize: The configured updater endpoint "
       "must use a secure protocol like `https`.\n",
       ""},
      {"setup-hook-fails", 101, "Failed to setup app: boom\n", "windows\n"},
      {"window-fails", 101,
       "error while running bridge application: Could not find the webview runtime, make sure it is installed\n", ""},
      // A task waiting on the network is cancelled and waited for when the loop ends.
      {"task-waits", 0, "", "windows\nsetup\ntask cancelled\nexit event\n"},
      {"restart", 0, "", "windows\nexit event\ncleanup\nrelaunch restart\n"},
      {"restart-fails", 0, "failed to restart app: No such file or directory (os error 2)\n",
       "windows\nexit event\ncleanup\n"},
  };
  for (const Case& c : cases) {
    auto r = RunCaptured({BinaryPath("tests/orvane_probe_run_probe"), c.variant});
    EXPECT_EQ(r.status, c.status) << c.variant;
    EXPECT_EQ(r.err, c.err) << c.variant;
    EXPECT_EQ(r.out, c.out) << c.variant;
  }
}

TEST(RunTest, FixedRuntimeSetsTheEngineFolderBeforeTheLoopExists) {
  auto r = RunCaptured({BinaryPath("tests/orvane_probe_run_probe"), "fixed-runtime"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("engine folder at loop creation: /opt/orvane/rt\n"));
  // The built-in configuration uses the download bootstrapper: the variable is not touched.
  auto plain = RunCaptured({"env", "-u", kEngineFolderVariable, BinaryPath("tests/orvane_probe_run_probe"), "ok"});
  EXPECT_EQ(plain.status, 0);
}

// The environment is never touched here: the setter is a callback that records name and value, so
// the rule can be checked without affecting other tests.
TEST(RunTest, FixedRuntimeRule) {
  std::vector<std::pair<std::string, std::string>> set;
  auto record = [&](const std::string& n, const std::string& v) { set.emplace_back(n, v); };
  EXPECT_EQ(ApplyFixedRuntime({config::WebviewInstallKind::kDownloadBootstrapper, true, ""}, "/opt/app", record),
            std::nullopt);
  // The runtime folder `rt` is relative, so without a base directory no path can be formed and
  // nothing is set.
  EXPECT_EQ(ApplyFixedRuntime({config::WebviewInstallKind::kFixedRuntime, false, "rt"}, std::nullopt, record),
            std::nullopt);
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(ApplyFixedRuntime({config::WebviewInstallKind::kFixedRuntime, false, "rt"}, "/opt/app", record),
            "/opt/app/rt");
  // One record after three calls shows that the successful call set exactly one variable.
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].first, "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
}

TEST(RunTest, ContextThreadHasItsNameAndStack) {
  std::string logical;
  char os_name[32] = {};
  std::size_t stack = 0;
  // The lambda writes to locals by reference and they are read straight afterwards, so the thread
  // has to be finished when RunOnThread returns.
  ASSERT_TRUE(platform::RunOnThread(platform::kContextThreadName, platform::kContextThreadStack, [&] {
                logical = platform::CurrentThreadName();
                pthread_getname_np(pthread_self(), os_name, sizeof os_name);
                pthread_attr_t attr;
                pthread_getattr_np(pthread_self(), &attr);
                pthread_attr_getstacksize(&attr, &stack);
                pthread_attr_destroy(&attr);
              }).ok());
  EXPECT_EQ(logical, "generated bridge context creation");
  // Linux keeps at most 15 characters of a thread name plus the terminating null, so the
  // 33-character logical name is cut in the middle of `bridge`.
  EXPECT_STREQ(os_name, "generated bridg");
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  // The name belongs to the new thread alone; the calling thread stays unnamed.
  EXPECT_EQ(platform::CurrentThreadName(), "");
}

TEST(BuilderTest, RegisteringANameAgainReplacesItAndMovesItToTheEnd) {
  AppBuilder b;
  auto plugin = [](std::string name, std::string marker) {
    Plugin p;
    p.name = std::move(name);
    p.commands = {marker};
    p.handler = [](bridge::Invoke&) { return true; };
    return p;
  };
  b.RegisterPlugin(plugin("shell", "first"));
  b.RegisterPlugin(plugin("updater", "u"));
  b.RegisterPlugin(plugin("shell", "second"));
  ASSERT_EQ(b.plugins().size(), 2u);
  EXPECT_EQ(b.plugins()[0].name, "updater");
  EXPECT_EQ(b.plugins()[1].name, "shell");
  // The marker tells the two `shell` registrations apart: the later one survived.
  EXPECT_EQ(b.plugins()[1].commands[0], "second");
}

TEST(BuilderTest, PluginValidation) {
  Plugin p;
  EXPECT_FALSE(PluginIsValid(p));
  // A name is enough: a plugin without commands needs no handler.
  p.name = "shell";
  EXPECT_TRUE(PluginIsValid(p));
  p.name = "Shell|x";
  EXPECT_FALSE(PluginIsValid(p));
  p.name = "shell";
  p.commands = {"open"};
  EXPECT_FALSE(PluginIsValid(p));  // commands but no handler
}

}  // namespace
}  // namespace orvane::app
