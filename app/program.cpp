#include "app/program.h"

#include "host/window_host.h"

namespace orvane::app {

Program ThisProgram() {
  Program program;
  program.register_plugins = [](AppBuilder&) {};
  program.setup_hook = [](const AppHandle&) { return Ok(); };
  program.build_context = BuildAppContext;
  return program;
}

void ConfigureWindowHost(Application&, host::WindowHost&) {}

}  // namespace orvane::app
