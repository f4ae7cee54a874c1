#pragma once
// A small pool of worker threads for asynchronous work (update check and
// download, asynchronous commands). Tasks are never awaited by the caller.
//
// Workers start on demand: a task that finds no idle worker starts a new one,
// up to `max_workers`, so a few tasks blocked on a silent server do not hold up
// the others; beyond that, tasks wait in order. Idle workers stay for later tasks.
//
// Ending: Shutdown() cancels the runtime's CancelToken (so network transfers and
// hand-offs that watch it stop promptly), drops the tasks not started and waits
// for the running ones. Work that can block for long must watch cancellation():
// the application's end waits for it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/cancel_token.h"

namespace orvane::tasks {

class TaskRuntime {
 public:
  inline static constexpr std::size_t kDefaultMaxWorkers = 16;

  explicit TaskRuntime(std::size_t max_workers = kDefaultMaxWorkers);
  // Shutdown(), except that a worker that destroys the runtime (a task may drop the
  // last reference to the runtime's owner) is not waited for by itself.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues `task`. Thread-safe. After Shutdown the task is dropped unrun.
  void Spawn(std::function<void()> task);

  // Cancelled when the runtime shuts down. Thread-safe.
  cancellation::CancelToken cancellation() const { return cancel_.token(); }

  // Cancels, drops the queued tasks and waits for the running ones. Idempotent;
  // call it from a thread that is not one of the workers.
  void Shutdown();

  // Workers started so far (they stay until Shutdown).
  std::size_t worker_count() const;
  // Workers waiting for a task right now.
  std::size_t idle_workers() const;

 private:
  // Shared with the workers, so a worker outliving the runtime stays valid.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;  // guarded by mutex
    std::size_t idle = 0;                     // workers waiting for a task; guarded by mutex
    bool stopping = false;                    // guarded by mutex
  };
  static void WorkerLoop(std::shared_ptr<Shared> shared);

  const std::size_t max_workers_;
  cancellation::CancelSource cancel_;
  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> workers_;  // guarded by shared_->mutex
};

}  // namespace orvane::tasks
