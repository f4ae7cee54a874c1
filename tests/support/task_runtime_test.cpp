#include "support/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane::tasks {
namespace {

using namespace std::chrono_literals;

// A gate that tasks wait at until the test opens it, or until the runtime's
// cancellation wakes them (as a transfer waiting on the network is woken).
class Gate {
 public:
  // Blocks until Open() or until `cancel` is cancelled; true when opened.
  bool Wait(const cancellation::CancelToken& cancel) {
    cancellation::CancelToken::Registration wake = cancel.OnCancel([this] {
      std::lock_guard lock(mutex_);
      changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || cancel.cancelled(); });
    --waiting_;
    return open_;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits (at most 30 s) until `n` tasks wait at the gate.
  bool WaitForWaiting(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return waiting_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiting_ = 0;
};

TEST(TaskRuntimeTest, RunsTasksOnWorkerThreads) {
  TaskRuntime runtime(2);
  std::atomic<int> done{0};
  std::promise<void> all;
  for (int i = 0; i < 50; ++i) {
    runtime.Spawn([&] {
      if (++done == 50) all.set_value();
    });
  }
  all.get_future().wait();
  EXPECT_EQ(done, 50);
  EXPECT_LE(runtime.worker_count(), 2u);
}

// A task may hold the last reference to the object owning the runtime.
TEST(TaskRuntimeTest, ATaskMayDropTheLastReferenceToItsOwner) {
  struct Owner {
    TaskRuntime runtime{1};
  };
  std::promise<void> finished;
  {
    auto owner = std::make_shared<Owner>();
    Owner* raw = owner.get();
    raw->runtime.Spawn([owner = std::move(owner), &finished]() mutable {
      owner.reset();  // destroys the runtime from its own worker
      finished.set_value();
    });
  }
  finished.get_future().wait();
}

// Tasks blocked on something slow do not hold up a later task: it gets a
// worker of its own while the limit allows.
TEST(TaskRuntimeTest, BlockedTasksDoNotHoldUpALaterOne) {
  Gate gate;
  TaskRuntime runtime(8);
  for (int i = 0; i < 6; ++i) runtime.Spawn([&gate, cancel = runtime.cancellation()] { gate.Wait(cancel); });
  ASSERT_TRUE(gate.WaitForWaiting(6));
  std::promise<void> quick;
  runtime.Spawn([&quick] { quick.set_value(); });
  EXPECT_EQ(quick.get_future().wait_for(30s), std::future_status::ready);
  EXPECT_EQ(runtime.worker_count(), 7u);
  gate.Open();
}

// A task that an idle worker can run starts no new worker.
TEST(TaskRuntimeTest, IdleWorkersAreReused) {
  TaskRuntime runtime(8);
  for (int i = 0; i < 20; ++i) {
    std::promise<void> done;
    runtime.Spawn([&done] { done.set_value(); });
    done.get_future().wait();
    for (int wait = 0; wait < 30000 && runtime.idle_workers() == 0; ++wait) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(runtime.worker_count(), 1u);
}

// Shutdown cancels the runtime's token, which wakes the running tasks; it waits
// for them, and the queued tasks never run.
TEST(TaskRuntimeTest, ShutdownCancelsWaitsForRunningTasksAndDropsQueuedOnes) {
  Gate gate;
  std::atomic<int> woken_by_cancel{0};
  std::atomic<int> queued_ran{0};
  auto runtime = std::make_unique<TaskRuntime>(2);
  for (int i = 0; i < 2; ++i) {
    runtime->Spawn([&, cancel = runtime->cancellation()] {
      if (!gate.Wait(cancel)) {
        std::this_thread::sleep_for(50ms);  // still running when Shutdown starts to wait
        ++woken_by_cancel;
      }
    });
  }
  ASSERT_TRUE(gate.WaitForWaiting(2));
  for (int i = 0; i < 5; ++i) runtime->Spawn([&] { ++queued_ran; });
  EXPECT_FALSE(runtime->cancellation().cancelled());

  auto shutdown = std::async(std::launch::async, [&] { runtime->Shutdown(); });
  ASSERT_EQ(shutdown.wait_for(30s), std::future_status::ready) << "Shutdown waited for a task that never ends";
  EXPECT_EQ(woken_by_cancel, 2) << "Shutdown returned before its running tasks ended";
  EXPECT_EQ(queued_ran, 0);
  EXPECT_TRUE(runtime->cancellation().cancelled());

  runtime->Spawn([&] { ++queued_ran; });  // after Shutdown: dropped
  runtime->Shutdown();                    // a second call changes nothing
  runtime.reset();
  EXPECT_EQ(queued_ran, 0);
}

TEST(CancelTokenTest, WakeUpsRunOnceAndRegistrationsEndThem) {
  cancellation::CancelToken never;
  EXPECT_FALSE(never.cancelled());
  int never_woken = 0;
  {
    auto r = never.OnCancel([&] { ++never_woken; });
  }

  cancellation::CancelSource source;
  cancellation::CancelToken token = source.token();
  int kept = 0, dropped = 0, late = 0;
  cancellation::CancelToken::Registration keep = token.OnCancel([&] { ++kept; });
  {
    cancellation::CancelToken::Registration gone = token.OnCancel([&] { ++dropped; });
  }
  cancellation::CancelToken::Registration moved = token.OnCancel([&] { ++kept; });
  cancellation::CancelToken::Registration target = std::move(moved);
  EXPECT_FALSE(token.cancelled());

  source.Cancel();
  source.Cancel();
  EXPECT_TRUE(token.cancelled());
  EXPECT_TRUE(cancellation::CancelToken(token).cancelled()) << "copies share the state";
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(dropped, 0);
  cancellation::CancelToken::Registration after = token.OnCancel([&] { ++late; });
  EXPECT_EQ(late, 1) << "a wake-up registered after the cancellation runs at once";
  EXPECT_EQ(never_woken, 0);
}

// A registration dropped on one thread while Cancel() runs on another is either
// woken before the drop returns, or not at all: never afterwards.
TEST(CancelTokenTest, ARegistrationDroppedDuringCancelIsNeverWokenAfterwards) {
  for (int round = 0; round < 200; ++round) {
    cancellation::CancelSource source;
    std::atomic<bool> freed{false};
    std::atomic<bool> woken_after_free{false};
    auto registration = std::make_unique<cancellation::CancelToken::Registration>(source.token().OnCancel([&] {
      if (freed) woken_after_free = true;
    }));
    std::thread canceller([&] { source.Cancel(); });
    registration.reset();
    freed = true;
    canceller.join();
    EXPECT_FALSE(woken_after_free);
  }
}

}  // namespace
}  // namespace orvane::tasks
