// Orvane Desktop on Windows: the entry point. Assembles the program from its
// real parts and runs it; the exit status is the run's.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line_win.h"
#include "platform/process.h"
#include "program/program.h"
#include "program/win/win32_run_win.h"

int main() {
  using namespace orvane;
  std::vector<std::string> args = platform::ProcessArguments();
  app::Program program = program::ThisProgram();
  program.executable_dir = []() -> std::optional<std::string> {
    auto path = platform::ExecutablePath();
    if (!path) return std::nullopt;
    auto separator = path->find_last_of("\\/");
    if (separator == std::string::npos) return std::nullopt;
    return path->substr(0, separator);
  };
  program.relaunch = platform::Relaunch;
  int status = program::RunWithWin32(std::move(program), std::move(args));
  // Background tasks (an update check waiting on the network) are never awaited:
  // end the process without running the libraries' exit handlers under them.
  std::fflush(nullptr);
  std::_Exit(status);
}
