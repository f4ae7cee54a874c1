#pragma once
// The running application: context, plugins, event loop, task runtime, process
// arguments and the exit machinery. Shared through AppHandle by background tasks
// and commands.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/builder.h"
#include "app/context.h"
#include "app/exit_control.h"
#include "app/plugin.h"
#include "bridge/command_registry.h"
#include "bridge/events/event_system.h"
#include "bridge/transport/channel.h"
#include "bridge/transport/channel_data.h"
#include "bridge/webview_relay.h"
#include "host/resource_table.h"
#include "host/window_host.h"
#include "platform/event_loop.h"
#include "support/task_runtime.h"

namespace orvane::app {

class Application : public std::enable_shared_from_this<Application> {
 public:
  Application(AppContext context, std::vector<Plugin> plugins, platform::EventLoop& loop,
              std::vector<std::string> args);
  // Cancels the background tasks and waits for them, and detaches the exit
  // control from the event loop.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const AppContext& context() const { return context_; }
  const config::Config& config() const { return context_.config; }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  // Every command module pages can call: plugins, built-in families and the
  // channel-data family. Filled during start-up on the main thread, read-only
  // once the windows exist.
  bridge::CommandRegistry& modules() { return modules_; }
  const bridge::CommandRegistry& modules() const { return modules_; }
  // Message bodies parked for the page to fetch. Thread-safe.
  bridge::ChannelDataQueue& channel_data() { return *channel_data_; }
  // The application's web views, reachable from any thread for as long as
  // anything holds the reference; empty once the window host is gone.
  const std::shared_ptr<bridge::WebviewRelay>& webviews() const { return webviews_; }
  // Where channel messages of commands go.
  bridge::ChannelRoute channel_route() const { return bridge::ChannelRoute{webviews_, channel_data_}; }
  // The resource tables of the application, its windows and its web views.
  // Thread-safe; emptied by the pre-exit clean-up.
  const std::shared_ptr<host::ResourceTables>& resources() const { return resources_; }
  // Named events: page listeners, emits to pages and host listeners. Thread-safe.
  const std::shared_ptr<bridge::EventSystem>& events() const { return events_; }
  platform::EventLoop& loop() { return loop_; }
  tasks::TaskRuntime& tasks() { return *tasks_; }
  // Cancelled when the application ends (its task runtime shuts down). Thread-safe.
  cancellation::CancelToken cancellation() const { return tasks_->cancellation(); }
  // The process arguments without the executable name.
  const std::vector<std::string>& args() const { return args_; }

  // Ends the event loop; the process then ends with `status`. Thread-safe.
  void RequestExit(int status) { exit_->RequestExit(status); }
  // Ends the event loop, runs the pre-exit clean-up, starts the program again
  // with the same arguments and ends with status 0. Thread-safe.
  void RequestRestart() { exit_->RequestRestart(); }
  bool restart_requested() const { return exit_->restart_requested(); }
  int exit_status() const { return exit_->exit_status(); }

  // Clean-up run before the process ends for a restart or an installer hand-off
  // (empties the resource tables). Thread-safe.
  void AddPreExitCleanup(std::function<void()> cleanup) { exit_->AddPreExitCleanup(std::move(cleanup)); }
  void RunPreExitCleanup() { exit_->RunPreExitCleanup(); }

  // What the plugins' set-up takes: the shared pieces, never the application.
  PluginParts plugin_parts() const;

  // Delivers a run event to every plugin's hook, in plugin order. Main thread.
  void DispatchRunEvent(RunEvent event);

 private:
  AppContext context_;
  std::vector<Plugin> plugins_;
  bridge::CommandRegistry modules_;
  std::shared_ptr<bridge::ChannelDataQueue> channel_data_ = std::make_shared<bridge::ChannelDataQueue>();
  std::shared_ptr<bridge::WebviewRelay> webviews_ = std::make_shared<bridge::WebviewRelay>();
  std::shared_ptr<host::ResourceTables> resources_ = std::make_shared<host::ResourceTables>();
  std::shared_ptr<bridge::EventSystem> events_ = std::make_shared<bridge::EventSystem>(webviews_);
  platform::EventLoop& loop_;
  // Shared with the plugins that run background work (PluginParts).
  std::shared_ptr<tasks::TaskRuntime> tasks_ = std::make_shared<tasks::TaskRuntime>();
  std::vector<std::string> args_;
  std::shared_ptr<ExitControl> exit_;
};

// What a window host takes from the application.
host::WindowHostParts WindowHostPartsOf(Application& app);

}  // namespace orvane::app
