#include "support/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace orvane {
namespace {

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

}  // namespace
}  // namespace orvane
