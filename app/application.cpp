/*
 * Holds the exit paths, the clean-up list and the plugin event delivery of the running
 * application. Exit and restart requests only record their outcome and quit the loop; Run reads it
 * once the loop has returned.
 */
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
  // The flag and the status are stored before Quit, so that Run sees them when the loop ends.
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
    // The list is copied so that the callbacks run without the lock: one that calls
    // AddPreExitCleanup does not deadlock, though its addition waits for a later call.
    cleanups = cleanups_;
  }
  for (auto& c : cleanups) c();
}

void Application::DispatchRunEvent(RunEvent event) {
  for (const Plugin& p : plugins_) {
    if (p.on_event) p.on_event(*this, event);
  }
}

host::WindowHostParts WindowHostPartsOf(Application& app) {
  host::WindowHostParts parts;
  parts.windows = app.config().app.windows;
  parts.identifier = app.config().identifier;
  parts.icon = app.context().icon;
  parts.webviews = app.webviews();
  parts.events = app.events();
  parts.resources = app.resources();
  parts.parked = app.channel_route().queue;
  parts.loop = &app.loop();
  return parts;
}

}  // namespace orvane::app
