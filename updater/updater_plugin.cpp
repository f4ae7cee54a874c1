#include "updater/updater_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/executable_path.h"
#include "support/semver.h"
#include "updater/download.h"

namespace orvane::updater {

void UpdaterState::SetSettings(UpdaterSettings settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

// Gives a copy, so callers read it without holding the lock; it is empty until set-up has
// succeeded.
std::optional<UpdaterSettings> UpdaterState::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void UpdaterState::SetApplication(std::weak_ptr<app::Application> app) {
  std::lock_guard lock(mutex_);
  app_ = std::move(app);
}

// Null before set-up and once the application is gone. A caller that gets a pointer keeps the
// application alive while holding it.
std::shared_ptr<app::Application> UpdaterState::application() const {
  std::lock_guard lock(mutex_);
  return app_.lock();
}

app::Plugin UpdaterPlugin(const std::shared_ptr<UpdaterState>& state) {
  app::Plugin plugin;
  plugin.name = "updater";
  plugin.setup = [state](app::Application& app, const nlohmann::json& settings) -> Status {
    // Bad settings end set-up here, before anything is stored.
    ORVANE_ASSIGN_OR_RETURN(UpdaterSettings read, ReadUpdaterSettings(settings));
    state->SetSettings(std::move(read));
    // The application must already be owned by a shared_ptr; otherwise this reference is empty and
    // the handler rejects each command.
    state->SetApplication(app.weak_from_this());
    return Ok();
  };
  plugin.commands = UpdateCommandNames();
  plugin.handler = [state](bridge::Invoke& invoke) {
    std::shared_ptr<app::Application> app = state->application();
    std::optional<UpdaterSettings> settings = state->settings();
    if (!app || !settings) {
      // Only reachable before set-up or while the program ends.
      invoke.responder.Reject("the updater is not set up");
      // The call has been answered, so it counts as handled.
      return true;
    }
    return HandleUpdateCommand(invoke, UpdateCommandEnvFor(app, *settings));
  };
  return plugin;
}

UpdateCommandEnv UpdateCommandEnvFor(const std::shared_ptr<app::Application>& app, const UpdaterSettings& settings) {
  // The environment is copied into tasks, and a strong pointer there would prolong the
  // application's life.
  std::weak_ptr<app::Application> weak = app;
  UpdateCommandEnv env;
  env.check_context = [weak, settings]() -> Result<CheckContext> {
    auto a = weak.lock();
    if (!a) return Error("the application has ended");
    return CheckContextFor(*a, settings);
  };
  env.resources = app->resources();
  env.channels = app->channel_route();
  env.spawn = [weak](std::function<void()> task) {
    // Once the application has ended the task is dropped without running.
    if (auto a = weak.lock()) a->tasks().Spawn(std::move(task));
  };
  env.download = [cancel = app->cancellation()](const PendingUpdate& u, const DownloadCallbacks& c) {
    return DownloadUpdate(u, c, {}, cancel);
  };
  env.install = [weak](std::span<const std::uint8_t> bytes, const PendingUpdate& update) -> Status {
    // Held across Install because the hooks refer to the application by plain reference.
    auto a = weak.lock();
    if (!a) return Error("the application has ended");
    return Install(bytes, update, InstallHooksFor(*a));
  };
  return env;
}

Result<CheckContext> CheckContextFor(const app::Application& app, const UpdaterSettings& settings) {
  CheckContext context;
  context.settings = settings;
  ORVANE_ASSIGN_OR_RETURN(context.current_version, semver::Version::Parse(app.context().package.version));
  context.app_name = app.context().package.name;
  context.args = app.args();
  ORVANE_ASSIGN_OR_RETURN(context.build, CurrentBuildFacts());
  // Passes the function itself; the path is looked up only when it is called.
  context.executable_path = platform::ExecutablePath;
  context.cancel = app.cancellation();
  return context;
}

// The clean-up hook captures `app` by reference, so the hooks must not outlive it.
InstallHooks InstallHooksFor(app::Application& app) {
  InstallHooks hooks;
  hooks.pre_exit_cleanup = [&app] { app.RunPreExitCleanup(); };
  hooks.cancel = app.cancellation();
  hooks.exit_process = [](int status) {
    // The installer replaces this program: end now, without unwinding the
    // event loop or the other threads.
    std::fflush(nullptr);
    // _Exit runs no atexit handlers or static destructors and may leave stdio buffers unwritten,
    // hence the flush before it.
    std::_Exit(status);
  };
  return hooks;
}

void RunStartupUpdate(const app::AppHandle& app, const UpdaterSettings& settings) {
  auto context = CheckContextFor(*app, settings);
  if (!context) return;
  if (!UpdateAtStartup(*context, InstallHooksFor(*app))) return;
  // The hand-off returned: restart so that the installed release runs.
  app->RequestRestart();
}

}  // namespace orvane::updater
