// The program registers the window, webview and app families with its window
// host, and they answer through the ipc scheme: pages of the application's own
// origin get replies, the web application's pages the ACL text.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/application.h"
#include "bridge/transport/invoke_key.h"
#include "host/window_host.h"
#include "program/program.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::program {
namespace {

class ProgramWindowFamiliesTest : public ::testing::Test, public orvane::testing::AppWindows {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program::ConfigureWindowHost(app, windows, engine, menus).ok());
    ASSERT_TRUE(windows.CreateConfiguredWindows().ok());
  }

  // The body of the reply to `cmd` with `body` from a page of `origin`.
  std::string Ipc(const std::string& cmd_path, const std::string& origin, const std::string& body = "{}") {
    auto it = std::find_if(engine.schemes.begin(), engine.schemes.end(), [](auto& s) { return s.name == "ipc"; });
    if (it == engine.schemes.end()) return "<no ipc scheme>";
    engine::SchemeRequest request;
    request.method = "POST";
    request.path = cmd_path;
    request.webview_label = "main";
    request.headers = {{"Content-Type", "application/json"},
                       {"Bridge-Invoke-Key", bridge::ProcessInvokeKey()},
                       {"Origin", origin},
                       {"Bridge-Callback", "1"},
                       {"Bridge-Error", "2"}};
    std::string reply = "<no reply>";
    it->handler(
        request, [&](std::size_t) { return body; }, [&](engine::SchemeResponse r) { reply = r.body; });
    return reply;
  }

  std::shared_ptr<orvane::testing::FakeMenuBackend> menus = std::make_shared<orvane::testing::FakeMenuBackend>();
};

TEST_F(ProgramWindowFamiliesTest, FamiliesJoinInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const bridge::CommandModule* family : app.modules().InOrder()) names.push_back(family->name);
  EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image", "menu",
                                             "__BRIDGE_CHANNEL__"}));
}

TEST_F(ProgramWindowFamiliesTest, OwnOriginIsAnsweredAndTheWebAppIsRefused) {
  const std::string own = "bridge://localhost";
  const std::string web = "https://app.orvane.test";
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Ctitle", own), "\"Orvane\"");
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Ctitle", own, R"({"label": "other"})"), "\"window not found\"");
  EXPECT_EQ(Ipc("/plugin%3Awebview%7Cwebview_position", own), R"({"x":0,"y":0})");
  EXPECT_EQ(Ipc("/plugin%3Aapp%7Cbridge_version", own), "\"2.10.3\"");
  EXPECT_EQ(Ipc("/plugin%3Aapp%7Cbundle_type", own), "\"nsis\"");
  EXPECT_EQ(Ipc("/plugin%3Aapp%7Cversion", own), "\"1.3.0\"");
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Ctitle", web), "\"Command plugin:window|title not allowed by ACL\"");
  EXPECT_EQ(Ipc("/plugin%3Aapp%7Cversion", web), "\"Command plugin:app|version not allowed by ACL\"");
  // Not granted to any page: refused before the family sees it.
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Cset_title", own, R"({"value": 5})"),
            "\"Command plugin:window|set_title not allowed by ACL\"");
  EXPECT_EQ(engine.window_facts.begin()->second.title, "Orvane");
}

// The configured window names no theme, so its theme is the system's, before
// and after the system's changes; a theme set for the window then sticks.
TEST_F(ProgramWindowFamiliesTest, TheWindowsThemeFollowsTheSystemUntilOneIsSet) {
  const std::string own = "bridge://localhost";
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Ctheme", own), "\"light\"");
  engine.system_theme = config::Theme::kDark;
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Ctheme", own), "\"dark\"");
  engine.system_theme = config::Theme::kLight;
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Ctheme", own), "\"light\"");
  engine.SetWindowTheme(engine.window_facts.begin()->first, config::Theme::kDark);
  EXPECT_EQ(Ipc("/plugin%3Awindow%7Ctheme", own), "\"dark\"");
}

}  // namespace
}  // namespace orvane::program
