#include "app/application.h"

namespace orvane::app {

Application::Application(AppContext context, std::vector<Plugin> plugins, platform::EventLoop& loop,
                         std::vector<std::string> args)
    : context_(std::move(context)),
      plugins_(std::move(plugins)),
      loop_(loop),
      args_(std::move(args)),
      exit_(std::make_shared<ExitControl>(loop)) {}

Application::~Application() {
  // A plugin may keep the task runtime and the exit control past this point;
  // neither then runs anything of this application or touches its loop.
  tasks_->Shutdown();
  exit_->Detach();
}

PluginParts Application::plugin_parts() const {
  PluginParts parts;
  parts.package_name = context_.package.name;
  parts.package_version = context_.package.version;
  parts.args = args_;
  parts.tasks = tasks_;
  parts.resources = resources_;
  parts.channels = channel_route();
  parts.exit = exit_;
  return parts;
}

void Application::DispatchRunEvent(RunEvent event) {
  for (const Plugin& p : plugins_) {
    if (p.on_event) p.on_event(event);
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
