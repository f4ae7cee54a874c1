#include "program/webkit_run.h"

#include <memory>

#include "app/run.h"
#include "engine/webkit_engine.h"
#include "families/menu/gtk_menu_backend.h"
#include "host/window_host.h"
#include "platform/event_loop.h"

namespace orvane::app {

int RunWithWebKit(Program program, std::vector<std::string> args,
                  std::function<BridgeOptions(Application& app)> bridge) {
  std::unique_ptr<host::EngineAdapter> engine;
  std::unique_ptr<host::WindowHost> windows;
  program.create_event_loop = platform::CreateGtkEventLoop;
  program.create_windows = [&](const std::shared_ptr<Application>& app) -> Status {
    std::weak_ptr<Application> weak = app;
    engine = host::CreateWebKitEngine(host::WebKitEngineHooks{
        [weak] {
          if (auto a = weak.lock()) a->RequestExit(0);
        },
        nullptr});
    windows = std::make_unique<host::WindowHost>(WindowHostPartsOf(*app), *engine);
    if (Status s = ConfigureWindowHost(*app, *windows, host::menu::CreateGtkMenuBackend(),
                                       bridge ? bridge(*app) : BridgeOptions{});
        !s) {
      return s;
    }
    return windows->CreateConfiguredWindows();
  };
  int status = Run(program, std::move(args));
  windows.reset();
  engine.reset();
  return status;
}

}  // namespace orvane::app
