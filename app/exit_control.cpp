/*
 * Records how the process ends before quitting the loop, so code that runs after the loop finds
 * the status and restart flag already set.
 */
#include "app/exit_control.h"

namespace orvane::app {

void ExitControl::RequestExit(int status) {
  exit_status_ = status;
  QuitLoop();
}

void ExitControl::RequestRestart() {
  restart_ = true;
  exit_status_ = 0;
  QuitLoop();
}

void ExitControl::AddPreExitCleanup(std::function<void()> cleanup) {
  std::lock_guard lock(cleanup_mutex_);
  cleanups_.push_back(std::move(cleanup));
}

void ExitControl::RunPreExitCleanup() {
  std::vector<std::function<void()>> cleanups;
  {
    std::lock_guard lock(cleanup_mutex_);
    cleanups = cleanups_;
  }
  // Outside the lock: a clean-up may add another.
  for (auto& c : cleanups) c();
}

// Sharing the lock with QuitLoop makes this wait for a Quit in progress on another thread.
void ExitControl::Detach() {
  std::lock_guard lock(loop_mutex_);
  loop_ = nullptr;
}

void ExitControl::QuitLoop() {
  std::lock_guard lock(loop_mutex_);
  if (loop_) loop_->Quit();
}

}  // namespace orvane::app
