#include "platform/event_loop.h"

#include <gtk/gtk.h>

#include <atomic>
#include <mutex>

namespace orvane::platform {
namespace {

class GtkEventLoop final : public EventLoop {
 public:
  GtkEventLoop() : main_thread_(std::this_thread::get_id()) {}

  void Run(std::function<void()> on_ready) override {
    running_ = true;
    auto* ready = new std::function<void()>(std::move(on_ready));
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        ready, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    gtk_main();
    std::lock_guard lock(mutex_);
    running_ = false;
    ended_ = true;
  }

  void Quit() override {
    Post([] {
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  bool Post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    auto* fn = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        fn, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return true;
  }

  bool OnMainThread() const override { return std::this_thread::get_id() == main_thread_; }

 private:
  std::thread::id main_thread_;
  std::mutex mutex_;
  bool running_ = false;
  bool ended_ = false;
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
