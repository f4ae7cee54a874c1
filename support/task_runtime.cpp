#include "support/task_runtime.h"

namespace orvane::tasks {

TaskRuntime::TaskRuntime(std::size_t max_workers)
    : max_workers_(max_workers == 0 ? 1 : max_workers), shared_(std::make_shared<Shared>()) {}

TaskRuntime::~TaskRuntime() { Shutdown(); }

void TaskRuntime::Shutdown() {
  // Cancellation first: a running task blocked on the network wakes up and ends.
  cancel_.Cancel();
  std::vector<std::thread> workers;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
    workers.swap(workers_);
  }
  shared_->wake.notify_all();
  // Dropped outside the lock: a task's captures may hold whatever owns this runtime.
  dropped.clear();
  for (auto& t : workers) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();  // this worker is destroying the runtime; it only touches `shared` afterwards
    } else {
      t.join();
    }
  }
}

void TaskRuntime::Spawn(std::function<void()> task) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return;
    shared_->queue.push_back(std::move(task));
    // Every queued task needs an idle worker of its own, or a new one.
    if (shared_->queue.size() > shared_->idle && workers_.size() < max_workers_) {
      workers_.emplace_back(&TaskRuntime::WorkerLoop, shared_);
    }
  }
  shared_->wake.notify_one();
}

std::size_t TaskRuntime::worker_count() const {
  std::lock_guard lock(shared_->mutex);
  return workers_.size();
}

std::size_t TaskRuntime::idle_workers() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->idle;
}

void TaskRuntime::WorkerLoop(std::shared_ptr<Shared> shared) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      ++shared->idle;
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
      --shared->idle;
      if (shared->stopping) return;
      task = std::move(shared->queue.front());
      shared->queue.pop_front();
    }
    task();
    task = nullptr;  // may destroy the runtime's owner; only `shared` is used after this
  }
}

}  // namespace orvane::tasks
