#pragma once
// An event loop with a thread of its own as the main thread, for tests that
// call from other threads: Stop ends it and drops the tasks still queued, as
// the program's loop does when it ends.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/event_loop.h"

namespace orvane::testing {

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

}  // namespace orvane::testing
