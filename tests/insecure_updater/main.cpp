// A test build of the program for a deployment that opted in to plain-http
// update transport (`dangerousInsecureTransportProtocol`), with the test
// front-end as its own origin. Everything else is the program as shipped: the
// end-to-end tests check that such a deployment's start-up routine fetches an
// artefact over http, which the shipped settings refuse.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/context.h"
#include "platform/process.h"
#include "program/program.h"
#include "program/webkit_run.h"

int main(int argc, char** argv) {
  using namespace orvane;
  std::vector<std::string> args(argv + 1, argv + argc);

  app::Program program = program::ThisProgram();
  program.build_context = []() -> Result<app::AppContext> {
    ORVANE_ASSIGN_OR_RETURN(app::AppContext context, app::BuildAppContext());
    context.config.plugins["updater"]["dangerousInsecureTransportProtocol"] = true;
    return context;
  };
  program.executable_dir = []() -> std::optional<std::string> { return std::nullopt; };
  program.relaunch = platform::Relaunch;
  int status = program::RunWithWebKit(std::move(program), std::move(args));
  std::fflush(nullptr);
  std::_Exit(status);
}
