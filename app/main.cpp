// Orvane Desktop: the entry point. Assembles the program from its real parts and
// runs it; the exit status is the run's.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/run.h"
#include "host/engine/webkit_engine.h"
#include "host/window_host.h"
#include "platform/event_loop.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  using namespace orvane;
  std::vector<std::string> args(argv + 1, argv + argc);

  std::unique_ptr<host::EngineAdapter> engine;
  std::unique_ptr<host::WindowHost> windows;

  app::Program program = app::ThisProgram();
  program.create_event_loop = platform::CreateGtkEventLoop;
  program.executable_dir = []() -> std::optional<std::string> {
    auto path = platform::ExecutablePath();
    if (!path) return std::nullopt;
    auto slash = path->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return path->substr(0, slash);
  };
  program.relaunch = platform::Relaunch;
  program.create_windows = [&](const std::shared_ptr<app::Application>& app) -> Status {
    std::weak_ptr<app::Application> weak = app;
    engine = host::CreateWebKitEngine(host::WebKitEngineHooks{
        [weak] {
          if (auto a = weak.lock()) a->RequestExit(0);
        },
        nullptr});
    windows = std::make_unique<host::WindowHost>(*app, *engine);
    if (Status s = app::ConfigureWindowHost(*app, *windows); !s) return s;
    return windows->CreateConfiguredWindows();
  };
  int status = app::Run(program, std::move(args));
  windows.reset();
  engine.reset();
  // Background tasks (an update check waiting on the network) are never awaited:
  // end the process without running the libraries' exit handlers under them.
  std::fflush(nullptr);
  std::_Exit(status);
}
