#include "app/application.h"

namespace orvane::app {

Application::Application(AppContext context, std::vector<Plugin> plugins, platform::EventLoop& loop,
                         std::vector<std::string> args)
    : context_(std::move(context)), plugins_(std::move(plugins)), loop_(loop), args_(std::move(args)) {}

void Application::RequestExit(int status) {
  exit_status_ = status;
  loop_.Quit();
}

void Application::RequestRestart() {
  restart_ = true;
  exit_status_ = 0;
  loop_.Quit();
}

void Application::AddPreExitCleanup(std::function<void()> cleanup) {
  std::lock_guard lock(cleanup_mutex_);
  cleanups_.push_back(std::move(cleanup));
}

void Application::RunPreExitCleanup() {
  std::vector<std::function<void()>> cleanups;
  {
    std::lock_guard lock(cleanup_mutex_);
    cleanups = cleanups_;
  }
  for (auto& c : cleanups) c();
}

void Application::DispatchRunEvent(RunEvent event) {
  for (const Plugin& p : plugins_) {
    if (p.on_event) p.on_event(*this, event);
  }
}

}  // namespace orvane::app
