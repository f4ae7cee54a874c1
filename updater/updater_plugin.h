#pragma once
// The update plugin `updater`: reads and checks its settings when it is set up,
// and the startup update routine that the program's setup hook starts.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "app/application.h"
#include "app/plugin.h"
#include "updater/check.h"
#include "updater/download.h"
#include "updater/install.h"
#include "updater/startup_update.h"
#include "updater/update_commands.h"
#include "updater/updater_settings.h"

namespace orvane::updater {

// What the plugin learned at set-up, shared with the startup routine and the
// page commands. Written once on the main thread during set-up.
class UpdaterState {
 public:
  void SetSettings(UpdaterSettings settings);
  std::optional<UpdaterSettings> settings() const;
  // The application the page commands work in, known from set-up on.
  void SetApplication(std::weak_ptr<app::Application> app);
  std::shared_ptr<app::Application> application() const;

 private:
  mutable std::mutex mutex_;
  std::optional<UpdaterSettings> settings_;  // guarded by mutex_
  std::weak_ptr<app::Application> app_;      // guarded by mutex_
};

// The plugin: settings at set-up, and the page commands `check`, `download`,
// `install` and `download_and_install`.
app::Plugin UpdaterPlugin(const std::shared_ptr<UpdaterState>& state);

// The page commands' view of the running application.
UpdateCommandEnv UpdateCommandEnvFor(const std::shared_ptr<app::Application>& app, const UpdaterSettings& settings);

// Everything a check needs of the running application, with no options.
Result<CheckContext> CheckContextFor(const app::Application& app, const UpdaterSettings& settings);

// The hooks through which a hand-off reaches the application: its pre-exit
// clean-up, and the end of the process with the installer's status.
InstallHooks InstallHooksFor(app::Application& app);

// The startup update routine (updater/startup_update.h) in the running
// application; a hand-off that returns is followed by a restart. Blocks: run it
// on the task runtime.
void RunStartupUpdate(const app::AppHandle& app, const UpdaterSettings& settings);

}  // namespace orvane::updater
