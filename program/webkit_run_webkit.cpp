/*
 * Runs the program on GTK and WebKitGTK by filling in the two platform hooks of the run sequence.
 * The window hook builds the engine, then the window host on top of it, then the bridge, and
 * creates the configured windows last, so that no page loads before its handlers and scripts are
 * in place.
 */
#include "program/webkit_run.h"

#include <memory>

#include "app/run.h"
#include "engine/webkit/engine_adapter.h"
#include "families/menu/gtk_menu_backend.h"
#include "host/window_host.h"
#include "platform/event_loop.h"

namespace orvane::program {

int RunWithWebKit(app::Program program, std::vector<std::string> args,
                  std::function<BridgeOptions(app::Application& app)> bridge) {
  // Declared outside the hook, which fills them by reference, so that they outlive the run.
  std::unique_ptr<engine::EngineAdapter> engine;
  std::unique_ptr<host::WindowHost> windows;
  program.create_event_loop = platform::CreateGtkEventLoop;
  program.create_windows = [&](const std::shared_ptr<app::Application>& app) -> Status {
    // The last window closed ends the program through the exit control, which
    // quits nothing once the application is gone.
    std::shared_ptr<app::ExitControl> exit = app->plugin_parts().exit;
    engine::webkit::EngineParts webkit =
        engine::webkit::CreateEngine(engine::webkit::EngineHooks{[exit] { exit->RequestExit(0); }, nullptr});
    engine = std::move(webkit.adapter);
    windows = std::make_unique<host::WindowHost>(app::WindowHostPartsOf(*app),
                                                 host::EngineInterfaces{*engine, *engine, *engine});
    if (Status s = ConfigureWindowHost(*app, *windows, *engine, families::menu::CreateGtkMenuBackend(*webkit.widgets),
                                       bridge ? bridge(*app) : BridgeOptions{});
        !s) {
      return s;
    }
    return windows->CreateConfiguredWindows();
  };
  int status = app::Run(program, std::move(args));
  // The host goes first because it was built on references to the engine.
  windows.reset();
  engine.reset();
  return status;
}

}  // namespace orvane::program
