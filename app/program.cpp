/*
 * Assembles the parts of the run sequence that do not need the platform layer. create_event_loop
 * stays empty here and must be set before Run, which calls it without a check.
 */
#include "app/program.h"

#include <memory>

#include "host/window_host.h"
#include "updater/updater_plugin.h"

namespace orvane::app {

Program ThisProgram() {
  // Shared by both lambdas, so the plugin and the setup hook work on the same state after this
  // function has returned.
  auto updater_state = std::make_shared<updater::UpdaterState>();
  Program program;
  program.register_plugins = [updater_state](AppBuilder& builder) {
    builder.RegisterPlugin(updater::UpdaterPlugin(updater_state));
  };
  // Starts the startup update routine in the background and returns at once.
  program.setup_hook = [updater_state](const AppHandle& app) -> Status {
    if (auto settings = updater_state->settings()) {
      // The task holds its own handle and its own copy of the settings, so the application stays
      // alive while it runs.
      AppHandle handle = app;
      app->tasks().Spawn([handle, settings = *settings] { updater::RunStartupUpdate(handle, settings); });
    }
    return Ok();
  };
  program.build_context = BuildAppContext;
  return program;
}

void ConfigureWindowHost(Application&, host::WindowHost&) {}

}  // namespace orvane::app
