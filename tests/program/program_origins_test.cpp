// The origins whose permission requests the engine's prompt may ask the user
// about: the configured main window, created with the recording engine, names
// exactly the web application's origin and the application's own origin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "config/deployment.h"
#include "host/window_host.h"
#include "program/program.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/engine/fake_engine.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::program {
namespace {

using ::testing::ElementsAre;

TEST(PermissionOriginsTest, TheMainWindowAsksOnlyForTheWebAppAndTheOwnOrigin) {
  orvane::testing::AppWindows hosted;
  app::Application& app = hosted.app;
  orvane::testing::FakeEngine& engine = hosted.engine;
  host::WindowHost& windows = hosted.windows;
  std::shared_ptr<orvane::testing::FakeMenuBackend> menus = std::make_shared<orvane::testing::FakeMenuBackend>();
  ASSERT_TRUE(program::ConfigureWindowHost(app, windows, engine, menus).ok());
  ASSERT_TRUE(windows.CreateConfiguredWindows().ok());
  ASSERT_EQ(engine.view_options.size(), 1u);
  EXPECT_THAT(engine.view_options[0].permission_origins,
              ElementsAre(std::string("https://") + config::deployment::kWebAppHost, engine.SchemeOrigin("bridge", false)));
}

}  // namespace
}  // namespace orvane::program
