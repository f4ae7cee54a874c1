#pragma once
// A small pool of worker threads for asynchronous work (update check and
// download, asynchronous commands). Tasks are never awaited by the caller.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t workers = 4);
  ~TaskRuntime();  // finishes queued tasks' current runs; drops tasks not started
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues `task`. Thread-safe. Workers start on first use.
  void Spawn(std::function<void()> task);

 private:
  void WorkerLoop();

  const std::size_t worker_count_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;  // guarded by mutex_
  std::vector<std::thread> workers_;         // guarded by mutex_
  bool stopping_ = false;                    // guarded by mutex_
};

}  // namespace orvane
