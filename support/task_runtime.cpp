#include "support/task_runtime.h"

namespace orvane {

TaskRuntime::TaskRuntime(std::size_t workers)
    : worker_count_(workers == 0 ? 1 : workers), shared_(std::make_shared<Shared>()) {}

TaskRuntime::~TaskRuntime() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->queue.clear();
    workers.swap(workers_);
  }
  shared_->wake.notify_all();
  for (auto& t : workers) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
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
    if (workers_.size() < worker_count_) workers_.emplace_back(&TaskRuntime::WorkerLoop, shared_);
  }
  shared_->wake.notify_one();
}

void TaskRuntime::WorkerLoop(std::shared_ptr<Shared> shared) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
      if (shared->stopping) return;
      task = std::move(shared->queue.front());
      shared->queue.pop_front();
    }
    task();
    task = nullptr;  // may destroy the runtime's owner; only `shared` is used after this
  }
}

}  // namespace orvane
