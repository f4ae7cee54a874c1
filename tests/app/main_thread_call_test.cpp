// Queries from other threads are posted to the event loop and answered there;
// once the loop is gone they fail with "failed to receive message", never hang.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/main_thread_call.h"
#include "tests/testing/app/window_fixture.h"

namespace orvane::app {
namespace {

using orvane::testing::Answer;
using orvane::testing::Call;
using orvane::testing::WindowFixture;
using nlohmann::json;

// An event loop with a thread of its own as the main thread. Stop ends it and
// drops the tasks still queued, as the program's loop does when it ends.
class ThreadLoop : public platform::EventLoop {
 public:
  ThreadLoop() : thread_([this] { Loop(); }) {}
  ~ThreadLoop() override { Stop(); }

  void Run(std::function<void()> on_ready) override { on_ready(); }
  void Quit() override { Stop(); }
  bool Post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    queue_.push_back(std::move(task));
    wake_.notify_all();
    return true;
  }
  bool OnMainThread() const override { return std::this_thread::get_id() == thread_.get_id(); }
  std::thread::id id() const { return thread_.get_id(); }

  std::size_t queued() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

  void Stop() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      if (ended_) return;
      ended_ = true;
      dropped.swap(queue_);
      wake_.notify_all();
    }
    dropped.clear();
    thread_.join();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return ended_ || !queue_.empty(); });
        if (ended_) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool ended_ = false;
  std::thread thread_;
};

TEST(MainThreadCallTest, OtherThreadsAreAnsweredOnTheLoopsThread) {
  ThreadLoop loop;
  std::vector<std::future<Result<json>>> answers;
  for (int i = 0; i < 8; ++i) {
    answers.push_back(std::async(std::launch::async, [&loop, i] {
      return engine::AnswerOnMainThread(loop, [&loop, i]() -> Result<json> {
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
  Result<json> answer = engine::AnswerOnMainThread(loop, [&]() -> Result<json> {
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
    return engine::AnswerOnMainThread(loop, []() -> Result<json> { return json("answered"); });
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

TEST(MainThreadCallTest, FamiliesCalledFromAWorkerFailOnceTheLoopIsGone) {
  WindowFixture fixture;
  ThreadLoop loop;
  loop.Stop();
  bridge::CommandModule window = families::WindowFamily(fixture.windows, loop);
  bridge::CommandModule webview = families::WebviewFamily(fixture.windows, loop);
  for (const char* command : {"title", "inner_size", "available_monitors", "internal_toggle_maximize"}) {
    Answer a = Call(window, command, json::object());
    EXPECT_EQ(a.data, "failed to receive message") << command;
  }
  EXPECT_EQ(Call(webview, "webview_size", json::object()).data, "failed to receive message");
  // Argument errors are found before anything is posted.
  EXPECT_EQ(Call(window, "title", json{{"label", 1}}).data,
            "invalid args `label` for command `title`: invalid type: integer `1`, expected a string");
}

TEST(MainThreadCallTest, FamiliesCalledFromAWorkerAreAnsweredByTheLoop) {
  WindowFixture fixture;
  ThreadLoop loop;
  bridge::CommandModule window = families::WindowFamily(fixture.windows, loop);
  EXPECT_EQ(Call(window, "title", json::object()).data, "\"Orvane\"");
  EXPECT_EQ(Call(window, "title", json{{"label", "other"}}).data, "window not found");
}

}  // namespace
}  // namespace orvane::app
