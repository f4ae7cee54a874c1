// Queries from other threads are posted to the event loop and answered there;
// once the loop is gone they fail with "failed to receive message", never hang.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/main_thread_call.h"
#include "tests/testing/platform/thread_loop.h"

namespace orvane::host {
namespace {

using nlohmann::json;
using orvane::testing::ThreadLoop;

TEST(MainThreadCallTest, OtherThreadsAreAnsweredOnTheLoopsThread) {
  ThreadLoop loop;
  std::vector<std::future<Result<json>>> answers;
  for (int i = 0; i < 8; ++i) {
    answers.push_back(std::async(std::launch::async, [&loop, i] {
      return AnswerOnMainThread(loop, [&loop, i]() -> Result<json> {
        if (!loop.OnMainThread()) return Error("ran on the wrong thread");
        return json(i);
      });
    }));
  }
  for (int i = 0; i < 8; ++i) {
    Result<json> answer = answers[i].get();
    ASSERT_TRUE(answer.ok()) << answer.message();
    EXPECT_EQ(*answer, json(i));
  }
}

TEST(MainThreadCallTest, ALoopThatHasEndedFailsTheQuery) {
  ThreadLoop loop;
  loop.Stop();
  bool ran = false;
  Result<json> answer = AnswerOnMainThread(loop, [&]() -> Result<json> {
    ran = true;
    return json(1);
  });
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.message(), "failed to receive message");
  EXPECT_FALSE(ran);
}

TEST(MainThreadCallTest, AQueryStillQueuedWhenTheLoopEndsFails) {
  ThreadLoop loop;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(loop.Post([released] { released.wait(); }));  // keeps the loop busy
  while (loop.queued() != 0) std::this_thread::yield();
  auto answer = std::async(std::launch::async, [&loop] {
    return AnswerOnMainThread(loop, []() -> Result<json> { return json("answered"); });
  });
  while (loop.queued() != 1) std::this_thread::yield();
  std::thread stopper([&loop] { loop.Stop(); });
  // Stop drops the queued query before the busy task ends.
  Result<json> result = answer.get();
  release.set_value();
  stopper.join();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "failed to receive message");
}

}  // namespace
}  // namespace orvane::host
