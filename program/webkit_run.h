#pragma once
// Runs a program built on this one with the real engine: the GTK event loop,
// the WebKitGTK adapter and the window host with the page bridge. The entry
// point, the recording test build and the benchmarks share it.

#include <functional>
#include <string>
#include <vector>

#include "program/program.h"

namespace orvane::program {

// Runs `program` (its event loop and window creation are filled here) and
// returns its exit status once the window host and the engine are torn down.
// `bridge` gives the bridge options once the application exists; unset, the
// program's own. The caller ends the process (see program/main.cpp).
int RunWithWebKit(app::Program program, std::vector<std::string> args,
                  std::function<BridgeOptions(app::Application& app)> bridge = nullptr);

}  // namespace orvane::program
