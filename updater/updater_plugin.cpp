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

std::optional<UpdaterSettings> UpdaterState::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

namespace {

// The parts the page commands work with. Held only by the plugin's own hooks,
// so it ends with the application that holds the plugin. Written once on the
// main thread during set-up.
class CommandParts {
 public:
  void Set(app::PluginParts parts) {
    std::lock_guard lock(mutex_);
    parts_ = std::move(parts);
  }
  std::optional<app::PluginParts> Get() const {
    std::lock_guard lock(mutex_);
    return parts_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<app::PluginParts> parts_;  // guarded by mutex_
};

}  // namespace

app::Plugin UpdaterPlugin(const std::shared_ptr<UpdaterState>& state) {
  auto command_parts = std::make_shared<CommandParts>();
  app::Plugin plugin;
  plugin.name = "updater";
  plugin.setup = [state, command_parts](const app::PluginParts& parts, const nlohmann::json& settings) -> Status {
    ORVANE_ASSIGN_OR_RETURN(UpdaterSettings read, ReadUpdaterSettings(settings));
    state->SetSettings(std::move(read));
    command_parts->Set(parts);
    return Ok();
  };
  plugin.commands = UpdateCommandNames();
  plugin.handler = [state, command_parts](bridge::Invoke& invoke) {
    std::optional<app::PluginParts> parts = command_parts->Get();
    std::optional<UpdaterSettings> settings = state->settings();
    if (!parts || !settings) {
      // Only reachable before set-up.
      invoke.responder.Reject("the updater is not set up");
      return true;
    }
    return HandleUpdateCommand(invoke, UpdateCommandEnvFor(*parts, *settings));
  };
  return plugin;
}

UpdateCommandEnv UpdateCommandEnvFor(const app::PluginParts& parts, const UpdaterSettings& settings) {
  UpdateCommandEnv env;
  env.check_context = [parts, settings]() { return CheckContextFor(parts, settings); };
  env.resources = parts.resources;
  env.channels = parts.channels;
  // After the application's end the runtime drops the task unrun.
  env.spawn = [tasks = parts.tasks](std::function<void()> task) { tasks->Spawn(std::move(task)); };
  env.download = [cancel = parts.tasks->cancellation()](const PendingUpdate& u, const DownloadCallbacks& c) {
    return DownloadUpdate(u, c, {}, cancel);
  };
  env.install = [parts](std::span<const std::uint8_t> bytes, const PendingUpdate& update) -> Status {
    return Install(bytes, update, InstallHooksFor(parts));
  };
  return env;
}

Result<CheckContext> CheckContextFor(const app::PluginParts& parts, const UpdaterSettings& settings) {
  CheckContext context;
  context.settings = settings;
  ORVANE_ASSIGN_OR_RETURN(context.current_version, semver::Version::Parse(parts.package_version));
  context.app_name = parts.package_name;
  context.args = parts.args;
  ORVANE_ASSIGN_OR_RETURN(context.build, CurrentBuildFacts());
  context.executable_path = platform::ExecutablePath;
  context.cancel = parts.tasks->cancellation();
  return context;
}

InstallHooks InstallHooksFor(const app::PluginParts& parts) {
  InstallHooks hooks;
  hooks.pre_exit_cleanup = [exit = parts.exit] { exit->RunPreExitCleanup(); };
  hooks.cancel = parts.tasks->cancellation();
  hooks.exit_process = [](int status) {
    // The installer replaces this program: end now, without unwinding the
    // event loop or the other threads.
    std::fflush(nullptr);
    std::_Exit(status);
  };
  return hooks;
}

void RunStartupUpdate(const app::PluginParts& parts, const UpdaterSettings& settings) {
  auto context = CheckContextFor(parts, settings);
  if (!context) return;
  if (!UpdateAtStartup(*context, InstallHooksFor(parts))) return;
  // The hand-off returned: restart so that the installed release runs.
  parts.exit->RequestRestart();
}

}  // namespace orvane::updater
