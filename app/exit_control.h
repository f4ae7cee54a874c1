#pragma once
// The application's end: the exit status, the restart request and the clean-up
// run before the process ends for a restart or an installer hand-off. Shared by
// the application and the plugins that end it, so a plugin holds this and not
// the application. The application detaches it from the event loop when it is
// destroyed; from then on a request to end records its status and quits nothing.
// Thread-safe.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/event_loop.h"

namespace orvane::app {

class ExitControl {
 public:
  explicit ExitControl(platform::EventLoop& loop) : loop_(&loop) {}
  ExitControl(const ExitControl&) = delete;
  ExitControl& operator=(const ExitControl&) = delete;

  // Ends the event loop; the process then ends with `status`.
  void RequestExit(int status);
  // Ends the event loop, asking for the program to start again (status 0).
  void RequestRestart();
  bool restart_requested() const { return restart_.load(); }
  int exit_status() const { return exit_status_.load(); }

  void AddPreExitCleanup(std::function<void()> cleanup);
  // Runs every clean-up added so far, in the order added.
  void RunPreExitCleanup();

  // The event loop is about to go: later requests quit nothing.
  void Detach();

 private:
  void QuitLoop();

  std::mutex loop_mutex_;
  platform::EventLoop* loop_;  // guarded by loop_mutex_; null once detached
  std::atomic<int> exit_status_{0};
  std::atomic<bool> restart_{false};
  std::mutex cleanup_mutex_;
  std::vector<std::function<void()>> cleanups_;  // guarded by cleanup_mutex_
};

}  // namespace orvane::app
