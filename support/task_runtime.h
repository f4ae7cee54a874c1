#pragma once
// A small pool of worker threads for asynchronous work (update check and
// download, asynchronous commands). Tasks are never awaited by the caller.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t workers = 4);
  // Drops the tasks not started and waits for the running ones, except when called
  // from one of them (a task may drop the last reference to the runtime's owner).
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues `task`. Thread-safe. Workers start on first use.
  void Spawn(std::function<void()> task);

 private:
  // Shared with the workers, so a worker outliving the runtime stays valid.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;  // guarded by mutex
    bool stopping = false;                    // guarded by mutex
  };
  static void WorkerLoop(std::shared_ptr<Shared> shared);

  const std::size_t worker_count_;
  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> workers_;  // guarded by shared_->mutex
};

}  // namespace orvane
