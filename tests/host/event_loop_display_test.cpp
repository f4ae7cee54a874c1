// The GTK event loop answers queries posted from other threads while it runs,
// and a query still waiting when the loop ends fails instead of hanging.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "host/main_thread_call.h"
#include "platform/event_loop.h"

namespace orvane::host {
namespace {

using nlohmann::json;

TEST(GtkMainThreadCallTest, AnswersWhileRunningAndFailsOnceEnded) {
  auto created = platform::CreateGtkEventLoop();
  ASSERT_TRUE(created.ok()) << created.message();
  platform::EventLoop& loop = **created;

  std::future<Result<json>> answered, stranded;
  loop.Run([&] {
    // Answered by the running loop: the worker waits while the loop goes on.
    answered = std::async(std::launch::async, [&loop] {
      return AnswerOnMainThread(
          loop, [&loop]() -> Result<json> { return json(loop.OnMainThread() ? "main" : "elsewhere"); });
    });
    // Ends the loop from a worker once the first answer is in, then posts a
    // query the loop will not run: queued before it ends, or refused after.
    stranded = std::async(std::launch::async, [&loop, &answered] {
      answered.wait();
      std::promise<void> quitting;
      auto quit_posted = quitting.get_future();
      (void)loop.Post([&loop, &quitting] {
        loop.Quit();
        quitting.set_value();
      });
      quit_posted.wait();
      return AnswerOnMainThread(loop, []() -> Result<json> { return json("ran"); });
    });
  });
  Result<json> first = answered.get();
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_EQ(*first, json("main"));
  Result<json> late = stranded.get();
  ASSERT_FALSE(late.ok()) << *late;
  EXPECT_EQ(late.message(), "failed to receive message");
}

TEST(GtkMainThreadCallTest, TheMainThreadIsAnsweredAtOnce) {
  auto created = platform::CreateGtkEventLoop();
  ASSERT_TRUE(created.ok()) << created.message();
  Result<json> answer = AnswerOnMainThread(**created, []() -> Result<json> { return json(42); });
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, json(42));
}

}  // namespace
}  // namespace orvane::host
