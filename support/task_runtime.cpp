#include "support/task_runtime.h"

namespace orvane {

TaskRuntime::TaskRuntime(std::size_t workers) : worker_count_(workers == 0 ? 1 : workers) {}

TaskRuntime::~TaskRuntime() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    workers.swap(workers_);
  }
  wake_.notify_all();
  for (auto& t : workers) t.join();
}

void TaskRuntime::Spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
    // One more worker while fewer than the limit exist and all may be busy.
    if (workers_.size() < worker_count_ && queue_.size() > 0) {
      workers_.emplace_back([this] { WorkerLoop(); });
    }
  }
  wake_.notify_one();
}

void TaskRuntime::WorkerLoop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace orvane
