// The program registers the path, resources and image families, and its
// pre-exit clean-up releases every object pages hold.

#include <gtest/gtest.h>

#include "app/application.h"
#include "program/program.h"
#include "families/image/image.h"
#include "tests/testing/inline_event_loop.h"

namespace orvane::app {
namespace {

TEST(ProgramFamiliesTest, RegisteredInOrderAndEmptiedBeforeExit) {
  orvane::testing::InlineEventLoop loop;
  Application app(BuildAppContext().value(), {}, loop, {});
  ASSERT_TRUE(RegisterCommandFamilies(app).ok());

  std::vector<std::string> names;
  for (const bridge::CommandModule* family : app.families().InOrder()) names.push_back(family->name);
  EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "resources", "image", "__BRIDGE_CHANNEL__"}));

  auto image = std::make_shared<host::Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1);
  std::weak_ptr<host::Image> watch = image;
  app.resources()->Webview("main")->Add(image);
  app.resources()->Window("main")->Add(image);
  app.resources()->Application()->Add(std::move(image));
  app.RunPreExitCleanup();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace orvane::app
