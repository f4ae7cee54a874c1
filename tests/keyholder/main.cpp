// A test build of the program that prints its invoke key on standard output
// ("invoke-key <key>") before it runs, with the test front-end as its own
// origin. Pages can never read the key; end-to-end tests give it to a page on
// purpose to play an attacker who got it anyhow, and check that holding the key
// still gets a page nothing its own origin is not granted.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/transport/invoke_key.h"
#include "platform/process.h"
#include "program/program.h"
#include "program/webkit_run.h"

int main(int argc, char** argv) {
  using namespace orvane;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::printf("invoke-key %s\n", bridge::ProcessInvokeKey().c_str());
  std::fflush(stdout);

  app::Program program = program::ThisProgram();
  program.executable_dir = []() -> std::optional<std::string> { return std::nullopt; };
  program.relaunch = platform::Relaunch;
  int status = program::RunWithWebKit(std::move(program), std::move(args));
  std::fflush(nullptr);
  std::_Exit(status);
}
