#include "program/win/win32_run_win.h"

#include <memory>

#include "app/run.h"
#include "engine/win/win32_engine_win.h"
#include "host/window_host.h"
#include "platform/event_loop_win.h"

namespace orvane::program {

int RunWithWin32(app::Program program, std::vector<std::string> args) {
  std::unique_ptr<engine::EngineAdapter> engine;
  std::unique_ptr<host::WindowHost> windows;
  program.create_event_loop = platform::CreateWin32EventLoop;
  program.create_windows = [&](const std::shared_ptr<app::Application>& app) -> Status {
    // The last window closed ends the program through the exit control, which
    // quits nothing once the application is gone.
    engine::win::Win32EngineHooks hooks;
    hooks.last_window_closed = [exit = app->plugin_parts().exit] { exit->RequestExit(0); };
    engine = engine::win::CreateWin32Engine(std::move(hooks));
    windows = std::make_unique<host::WindowHost>(app::WindowHostPartsOf(*app),
                                                 host::EngineInterfaces{*engine, *engine, *engine});
    // No menu backend yet: menus belong in the windows of the web view adapter,
    // and without a web view no page can ask for one.
    if (Status s = ConfigureWindowHost(*app, *windows, *engine, nullptr); !s) return s;
    return windows->CreateConfiguredWindows();
  };
  int status = app::Run(program, std::move(args));
  windows.reset();
  engine.reset();
  return status;
}

}  // namespace orvane::program
