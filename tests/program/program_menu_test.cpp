// The program's menu family and tray names, through the real dispatcher and
// permission table against the recording engine: own-origin pages reach the
// menu family, every tray command passes the permission check and is not
// found, and the web application is refused every menu command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "bridge/transport/invoke_key.h"
#include "host/window_host.h"
#include "program/program.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/app/manifest_commands.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::program {
namespace {

using nlohmann::json;

constexpr char kOwnOrigin[] = "bridge://localhost";
constexpr char kWebAppOrigin[] = "https://app.orvane.test";

class ProgramMenuTest : public ::testing::Test, public orvane::testing::AppWindows {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program::ConfigureWindowHost(app, windows, engine, menus).ok());
    ASSERT_TRUE(windows.CreateConfiguredWindows().ok());
  }

  // The reply body of `cmd` sent from a page of `origin` in the main window.
  std::string Invoke(const std::string& cmd, const std::string& origin, const json& args) {
    // A missing scheme comes back as plain text, so a wrong setup shows up in the comparison
    // rather than as a crash.
    auto it = std::find_if(engine.schemes.begin(), engine.schemes.end(), [](auto& s) { return s.name == "ipc"; });
    if (it == engine.schemes.end()) return "no ipc scheme";
    std::string path = "/";
    // Only the two separators are escaped: plugin:menu|new becomes /plugin%3Amenu%7Cnew. Command
    // names are expected to need nothing more.
    for (char c : cmd) {
      if (c == ':')
        path += "%3A";
      else if (c == '|')
        path += "%7C";
      else
        path += c;
    }
    engine::SchemeRequest request;
    request.method = "POST";
    request.path = path;
    request.webview_label = "main";
    request.headers = {{"Content-Type", "application/json"},
                       {"Bridge-Invoke-Key", bridge::ProcessInvokeKey()},
                       {"Origin", origin},
                       {"Bridge-Callback", "1"},
                       {"Bridge-Error", "2"}};
    std::string reply = "no reply";
    it->handler(
        request, [&](std::size_t) { return args.dump(); }, [&](engine::SchemeResponse r) { reply = r.body; });
    return reply;
  }

  std::shared_ptr<orvane::testing::FakeMenuBackend> menus = std::make_shared<orvane::testing::FakeMenuBackend>();
};

TEST_F(ProgramMenuTest, TheMenuFamilyIsLastOfTheBuiltinFamilies) {
  std::vector<std::string> names;
  for (const bridge::CommandModule* family : app.modules().InOrder()) names.push_back(family->name);
  // Guards the subtraction below, which would wrap round on a shorter list.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "menu");
  EXPECT_EQ(names.back(), "__BRIDGE_CHANNEL__");
  // No module answers for the tray, which is why its permitted commands end as not found in the
  // next test.
  EXPECT_EQ(app.modules().Find("tray"), nullptr);
}

TEST_F(ProgramMenuTest, EveryTrayCommandPassesTheCheckAndIsNotFound) {
  // The names come from the permission manifest, as there is no tray module to ask.
  const std::vector<std::string> tray = app::ManifestCommands("core:tray");
  // A fixed count keeps the loop from passing on an empty or shortened list.
  ASSERT_EQ(tray.size(), 11u);
  for (const std::string& command : tray) {
    EXPECT_EQ(Invoke("plugin:tray|" + command, kOwnOrigin, json::object()), "\"Command " + command + " not found\"")
        << command;
    // The web application is refused before the lookup.
    EXPECT_EQ(Invoke("plugin:tray|" + command, kWebAppOrigin, json::object()),
              "\"Command plugin:tray|" + command + " not allowed by ACL\"")
        << command;
  }
}

TEST_F(ProgramMenuTest, TheWebApplicationIsRefusedEveryMenuCommand) {
  const bridge::CommandModule* menu = app.modules().Find("menu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->commands.size(), 22u);
  for (const std::string& command : menu->commands) {
    EXPECT_EQ(Invoke("plugin:menu|" + command, kWebAppOrigin, json::object()),
              "\"Command plugin:menu|" + command + " not allowed by ACL\"")
        << command;
  }
  // The refused commands include the one that makes menus, so an empty table shows that none of
  // them ran far enough to leave an object behind.
  EXPECT_TRUE(app.resources()->Webview("main")->size() == 0u);
}

TEST_F(ProgramMenuTest, AnOwnOriginPageSetsTheWindowMenu) {
  // json::array makes the single item a list of one; plain braces could be read as something else.
  json made = json::parse(Invoke("plugin:menu|new", kOwnOrigin,
                                 {{"kind", "Menu"},
                                  {"options", {{"items", json::array({{{"id", "go"}, {"text", "Go"}}})}}},
                                  {"handler", "__CHANNEL__:5"}}));
  // A refusal is also valid JSON, a string, so it parses and is caught here with its text.
  ASSERT_TRUE(made.is_array()) << made.dump();
  // The first element of the reply is the id of the new menu. With a null window the menu goes to
  // the window of the calling page, main.
  EXPECT_EQ(Invoke("plugin:menu|set_as_window_menu", kOwnOrigin, {{"rid", made[0]}, {"window", nullptr}}), "null");
  ASSERT_TRUE(menus->bars.contains("main"));
  EXPECT_EQ(menus->bars.at("main").at(0).text, "Go");
}

}  // namespace
}  // namespace orvane::program
