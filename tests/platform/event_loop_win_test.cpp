/*
 * Runs a loop whose first task starts a second thread, which posts 500 numbered tasks and then
 * quits, and checks order, thread and the refusal of late tasks.
 */
#include "platform/event_loop_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvane::platform {
namespace {

TEST(Win32EventLoopTest, RunsPostedTasksOnTheMainThreadInOrderUntilQuit) {
  auto loop = CreateWin32EventLoop();
  ASSERT_TRUE(loop.ok()) << loop.message();
  EventLoop& l = **loop;
  const auto main_thread = std::this_thread::get_id();
  std::vector<int> order;
  bool all_on_main = true;
  std::thread poster;
  l.Run([&] {
    order.push_back(0);
    EXPECT_TRUE(l.OnMainThread());
    poster = std::thread([&] {
      EXPECT_FALSE(l.OnMainThread());
      for (int i = 1; i <= 500; ++i) {
        EXPECT_TRUE(l.Post([&, i] {
          all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
          order.push_back(i);
        }));
      }
      // Quit follows the last Post directly, so the count of 501 below (the start task plus 500)
      // also shows that tasks queued before Quit still run.
      l.Quit();
    });
  });
  // Joined before the assertion, since returning with a joinable thread would terminate the
  // program.
  poster.join();
  ASSERT_EQ(order.size(), 501u);
  for (int i = 0; i <= 500; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(all_on_main);
  // The loop has ended: a task posted now is refused, from any thread.
  bool ran = false;
  std::thread late([&] { EXPECT_FALSE(l.Post([&] { ran = true; })); });
  late.join();
  EXPECT_FALSE(l.Post([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace orvane::platform
