// Orvane Desktop: the entry point. Assembles the program from its real parts and
// runs it; the exit status is the run's.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/process.h"
#include "program/command_line.h"
#include "program/program.h"
#include "program/webkit_run.h"

int main(int argc, char** argv) {
  using namespace orvane;
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version are answered before anything starts (no display needed).
  config::Config built_in = config::BuiltinConfig();
  if (auto package = config::CheckConfigAndDerivePackage(built_in); package.ok()) {
    const std::string home = built_in.app.windows.empty() ? std::string() : built_in.app.windows.front().url;
    if (auto answer = program::AnswerCommandLine(args, *package, home)) {
      std::fputs(answer->text.c_str(), stdout);
      std::fflush(stdout);
      return answer->status;
    }
  }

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
