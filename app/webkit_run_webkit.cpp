/*
 * Runs a program on GTK and WebKit: it replaces the program's event loop and window factories,
 * calls Run and returns its status.
 */
#include "app/webkit_run.h"

#include <memory>

#include "app/run.h"
#include "host/engine/webkit_engine.h"
#include "host/window_host.h"
#include "platform/event_loop.h"

namespace orvane::app {

int RunWithWebKit(Program program, std::vector<std::string> args,
                  std::function<BridgeOptions(Application& app)> bridge) {
  // Declared outside the lambda that fills them, so that they live until Run has returned.
  std::unique_ptr<host::EngineAdapter> engine;
  std::unique_ptr<host::WindowHost> windows;
  program.create_event_loop = platform::CreateGtkEventLoop;
  program.create_windows = [&](const std::shared_ptr<Application>& app) -> Status {
    // A strong handle in the hook could keep the application alive until the engine is reset,
    // after Run has returned.
    std::weak_ptr<Application> weak = app;
    engine = host::CreateWebKitEngine(host::WebKitEngineHooks{
        [weak] {
          if (auto a = weak.lock()) a->RequestExit(0);
        },
        nullptr});
    windows = std::make_unique<host::WindowHost>(*app, *engine);
    // The host is configured before its windows are created; a failure in either step goes back to
    // Run, which ends with kFatalStatus.
    if (Status s = ConfigureWindowHost(*app, *windows, bridge ? bridge(*app) : BridgeOptions{}); !s) return s;
    return windows->CreateConfiguredWindows();
  };
  int status = Run(program, std::move(args));
  // The window host was built on a reference to the engine, so it goes first.
  windows.reset();
  engine.reset();
  return status;
}

}  // namespace orvane::app
