#include "platform/event_loop.h"

#include <gtk/gtk.h>

#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "support/handoff.h"

namespace orvane::platform {
namespace {

class GtkEventLoop final : public EventLoop {
 public:
  GtkEventLoop() : main_thread_(std::this_thread::get_id()) {}

  void Run(std::function<void()> on_ready) override {
    running_ = true;
    auto* ready = handoff::HandOff(std::make_unique<std::function<void()>>(std::move(on_ready)));
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        ready, handoff::DeleteHandedOff<std::function<void()>>);
    gtk_main();
    // Tasks still waiting will never run: drop them now, so whatever they hold
    // (a caller waiting for an answer) learns that the loop is gone. Their
    // records stay with their sources, which are never dispatched again.
    std::vector<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      ended_ = true;
      for (PendingTask* pending : pending_) {
        pending->cancelled = true;
        dropped.push_back(std::move(pending->task));
      }
      pending_.clear();
    }
    dropped.clear();
  }

  void Quit() override {
    Post([] {
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  bool Post(std::function<void()> task) override {
    if (OnMainThread()) {
      {
        std::lock_guard lock(mutex_);
        if (ended_) return false;
      }
      task();  // on the main thread a posted task runs here and now
      return true;
    }
    // From another thread always through an idle source that only the running
    // loop dispatches: GLib's invoke would run the task on the calling thread
    // whenever the loop is not iterating (before it starts, after it ends).
    PendingTask* pending = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (ended_) return false;
      pending = handoff::HandOff(std::make_unique<PendingTask>(PendingTask{this, std::move(task)}));
      pending_.insert(pending);
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* p = static_cast<PendingTask*>(data);
          std::function<void()> task;
          {
            std::lock_guard lock(p->loop->mutex_);
            if (p->cancelled) return G_SOURCE_REMOVE;
            p->loop->pending_.erase(p);
            task = std::move(p->task);
          }
          task();
          return G_SOURCE_REMOVE;
        },
        pending, handoff::DeleteHandedOff<PendingTask>);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    return true;
  }

  bool OnMainThread() const override { return std::this_thread::get_id() == main_thread_; }

 private:
  std::thread::id main_thread_;
  std::mutex mutex_;
  bool running_ = false;
  bool ended_ = false;
  struct PendingTask {
    GtkEventLoop* loop;
    std::function<void()> task;
    bool cancelled = false;  // guarded by loop->mutex_
  };
  std::unordered_set<PendingTask*> pending_;  // posted, not yet run; guarded by mutex_
};

}  // namespace

Result<std::unique_ptr<EventLoop>> CreateGtkEventLoop() {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return Error(std::string("failed to initialize GTK: cannot open display ") + (display ? display : "(unset)"));
  }
  return std::unique_ptr<EventLoop>(new GtkEventLoop());
}

}  // namespace orvane::platform
