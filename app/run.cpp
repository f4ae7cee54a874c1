/*
 * Carries a program from start to exit status. Plugins are collected and checked, the context is
 * built on its own thread, and the application takes both; plugin set-up then runs before the loop
 * starts. Windows and the setup hook wait for the loop's ready callback. Errors before the loop
 * return at once, while errors inside the callback are kept in locals and printed after the loop
 * has ended.
 */
#include "app/run.h"

#include <cstdio>
#include <iostream>

#include "platform/environment.h"
#include "platform/named_thread.h"

namespace orvane::app {
namespace {

int Fatal(const std::string& text) {
  std::cerr << text << std::endl;
  return kFatalStatus;
}

}  // namespace

// With folder `/opt/app` and path `rt` the value is `/opt/app/rt`. A folder already ending in a
// slash gets no second one, and an empty folder leaves the mode's path alone.
std::optional<std::string> ApplyFixedRuntime(
    const config::WebviewInstallMode& mode, const std::optional<std::string>& executable_dir,
    const std::function<void(const std::string&, const std::string&)>& setenv) {
  if (mode.kind != config::WebviewInstallKind::kFixedRuntime || !executable_dir) return std::nullopt;
  std::string value = *executable_dir;
  if (!value.empty() && value.back() != '/') value += '/';
  value += mode.path;
  setenv(kEngineFolderVariable, value);
  return value;
}

int Run(const Program& program, std::vector<std::string> args) {
  // Steps 1-4: builder, plugins, setup hook.
  AppBuilder builder;
  if (program.register_plugins) program.register_plugins(builder);
  for (const Plugin& plugin : builder.plugins()) {
    if (!PluginIsValid(plugin)) return Fatal(kInvalidPluginText);
  }
  if (program.setup_hook) builder.SetSetupHook(program.setup_hook);

  // Step 5: the context, built on its own thread.
  std::optional<Result<AppContext>> built;
  Status thread = platform::RunOnThread(platform::kContextThreadName, platform::kContextThreadStack,
                                        [&] { built.emplace(program.build_context()); });
  if (!thread) return Fatal(thread.message());
  if (!built || !built->ok()) {
    std::fputs(kContextPanicText, stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    return kFatalStatus;
  }

  // Step 6: the application.
  ApplyFixedRuntime(
      built->value().config.bundle.webview_install_mode,
      program.executable_dir ? program.executable_dir() : std::nullopt,
      [](const std::string& name, const std::string& value) { platform::SetEnvironmentValue(name, value); });
  auto loop = program.create_event_loop();
  if (!loop) return Fatal(kFatalPrefix + loop.message());
  // Moves the context out of `built`, so the install mode has to be read before this. `loop` is
  // declared earlier and is therefore destroyed after this handle, whose application keeps a
  // reference to it.
  auto app = std::make_shared<Application>(std::move(*built).value(), builder.plugins(), **loop, std::move(args));
  const PluginParts parts = app->plugin_parts();
  for (const Plugin& plugin : app->plugins()) {
    if (!plugin.setup) continue;
    auto it = app->config().plugins.find(plugin.name);
    // A plugin without a configuration entry gets JSON null as its settings, not an empty object.
    nlohmann::json settings = it == app->config().plugins.end() ? nlohmann::json() : it->second;
    if (Status s = plugin.setup(parts, settings); !s) {
      return Fatal(std::string(kFatalPrefix) + "plugin " + plugin.name + " failed to initialize: " + s.message());
    }
  }

  // Steps 7-8: run the loop; when it is ready, the windows, then the setup hook.
  int fatal_status = 0;
  std::string fatal_text;
  (*loop)->Run([&] {
    if (program.create_windows) {
      if (Status s = program.create_windows(app); !s) {
        fatal_status = kFatalStatus;
        fatal_text = kFatalPrefix + s.message();
        app->RequestExit(kFatalStatus);
        // Leaves before kReady and the setup hook, so neither runs without the windows.
        return;
      }
    }
    app->DispatchRunEvent(RunEvent::kReady);
    if (Status s = builder.setup_hook()(app); !s) {
      fatal_status = kFatalStatus;
      fatal_text = kSetupFailedPrefix + s.message();
      app->RequestExit(kFatalStatus);
    }
  });
  // The loop has ended: background work is cancelled (transfers waiting on the
  // network stop at once) and waited for, so the process ends promptly and no task
  // is left writing a file half-way.
  app->tasks().Shutdown();
  // After a fatal start-up error plugins get no kExit, and a restart request is not acted on.
  if (fatal_status) return Fatal(fatal_text);

  // Step 9: ending.
  app->DispatchRunEvent(RunEvent::kExit);
  if (app->restart_requested()) {
    app->RunPreExitCleanup();
    if (program.relaunch) {
      // A failed relaunch is only printed; the status stays 0.
      if (Status s = program.relaunch(app->args()); !s) {
        std::cerr << kRestartFailedPrefix << s.message() << std::endl;
      }
    }
    return 0;
  }
  return app->exit_status();
}

}  // namespace orvane::app
