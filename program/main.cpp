// Orvane Desktop: the entry point. Assembles the program from its real parts and
// runs it; the exit status is the run's.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"
#include "program/program.h"
#include "program/webkit_run.h"

int main(int argc, char** argv) {
  using namespace orvane;
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Program program = program::ThisProgram();
  program.executable_dir = []() -> std::optional<std::string> {
    auto path = platform::ExecutablePath();
    if (!path) return std::nullopt;
    auto slash = path->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return path->substr(0, slash);
  };
  program.relaunch = platform::Relaunch;
  int status = program::RunWithWebKit(std::move(program), std::move(args));
  // Background tasks (an update check waiting on the network) are never awaited:
  // end the process without running the libraries' exit handlers under them.
  std::fflush(nullptr);
  std::_Exit(status);
}
