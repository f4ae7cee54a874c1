// The parts a plugin takes at set-up reach the running application's own
// pieces, and a plugin that keeps them past the application's end can still
// call them safely: no task runs any more, the cancellation is signalled and
// no request to end reaches the event loop, which may already be gone.
#include <future>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/context.h"
#include "tests/testing/platform/inline_event_loop.h"

namespace orvane::app {
namespace {

// Counts the requests to end the loop that reach it.
class CountingLoop : public orvane::testing::InlineEventLoop {
 public:
  void Quit() override { ++quits; }
  int quits = 0;
};

struct RunningApp {
  CountingLoop loop;
  std::optional<Application> app{std::in_place, BuildAppContext().value(), std::vector<Plugin>{}, loop,
                                 std::vector<std::string>{"--flag", "value"}};
};

TEST(PluginPartsTest, ThePartsAreTheApplicationsOwn) {
  RunningApp running;
  Application& app = *running.app;
  PluginParts parts = app.plugin_parts();

  EXPECT_EQ(parts.package_name, app.context().package.name);
  EXPECT_EQ(parts.package_version, app.context().package.version);
  EXPECT_EQ(parts.args, app.args());
  EXPECT_EQ(parts.resources, app.resources());
  EXPECT_EQ(parts.channels.queue.get(), &app.channel_data());
  EXPECT_EQ(parts.channels.webviews, app.webviews());

  std::promise<void> ran;
  parts.tasks->Spawn([&ran] { ran.set_value(); });
  ran.get_future().wait();
  EXPECT_EQ(&app.tasks(), parts.tasks.get());

  // A cleanup added through the application runs through the parts, and a
  // restart asked through the parts ends the application's loop.
  int cleaned = 0;
  app.AddPreExitCleanup([&cleaned] { ++cleaned; });
  parts.exit->RunPreExitCleanup();
  EXPECT_EQ(cleaned, 1);
  parts.exit->RequestRestart();
  EXPECT_TRUE(app.restart_requested());
  EXPECT_EQ(running.loop.quits, 1);
}

TEST(PluginPartsTest, KeptPastTheApplicationsEndTheyRunNothingAndQuitNothing) {
  RunningApp running;
  PluginParts parts = running.app->plugin_parts();
  cancellation::CancelToken cancel = parts.tasks->cancellation();
  running.app.reset();

  EXPECT_TRUE(cancel.cancelled());
  EXPECT_TRUE(parts.tasks->cancellation().cancelled());
  // A task spawned now is dropped at once, never queued for a worker.
  auto witness = std::make_shared<int>(0);
  parts.tasks->Spawn([witness] { ++*witness; });
  EXPECT_EQ(witness.use_count(), 1);
  EXPECT_EQ(*witness, 0);
  EXPECT_EQ(parts.tasks->worker_count(), 0u);

  parts.exit->RequestExit(3);
  parts.exit->RequestRestart();
  EXPECT_EQ(running.loop.quits, 0);
}

}  // namespace
}  // namespace orvane::app
