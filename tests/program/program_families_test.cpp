// The program registers every command module in one place and one order (the
// application's plugins, the built-in families, the channel-data family), and
// its pre-exit clean-up releases every object pages hold.

#include <gtest/gtest.h>

#include "app/application.h"
#include "families/image/image.h"
#include "host/window_host.h"
#include "program/program.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::program {
namespace {

using app::Plugin;
Plugin NamedPlugin(const std::string& name) {
  Plugin plugin;
  plugin.name = name;
  return plugin;
}

TEST(ProgramFamiliesTest, RegisteredInOrderAndEmptiedBeforeExit) {
  orvane::testing::AppWindows hosted({NamedPlugin("zeta"), NamedPlugin("alpha")});
  app::Application& app = hosted.app;
  host::WindowHost& windows = hosted.windows;
  std::shared_ptr<orvane::testing::FakeMenuBackend> menus = std::make_shared<orvane::testing::FakeMenuBackend>();
  ASSERT_TRUE(program::ConfigureWindowHost(app, windows, hosted.engine, menus).ok());

  std::vector<std::string> names;
  for (const bridge::CommandModule* module : app.modules().InOrder()) names.push_back(module->name);
  EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "path", "event", "window", "webview", "app", "resources",
                                             "image", "menu", "__BRIDGE_CHANNEL__"}));
  EXPECT_EQ(app.modules().Find("alpha")->name, "alpha");

  auto image = std::make_shared<families::Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1);
  std::weak_ptr<families::Image> watch = image;
  app.resources()->Webview("main")->Add(image);
  app.resources()->Window("main")->Add(image);
  app.resources()->Application()->Add(std::move(image));
  app.RunPreExitCleanup();
  EXPECT_TRUE(watch.expired());
}

// A plugin may not take a built-in family's name: its commands would answer
// for the family's.
TEST(ProgramFamiliesTest, APluginNamedAfterAFamilyIsRefused) {
  orvane::testing::AppWindows hosted({NamedPlugin("window")});
  app::Application& app = hosted.app;
  host::WindowHost& windows = hosted.windows;
  std::shared_ptr<orvane::testing::FakeMenuBackend> menus = std::make_shared<orvane::testing::FakeMenuBackend>();
  Status configured = program::ConfigureWindowHost(app, windows, hosted.engine, menus);
  ASSERT_FALSE(configured.ok());
  EXPECT_EQ(configured.message(), "command module window is listed twice");
}

}  // namespace
}  // namespace orvane::program
