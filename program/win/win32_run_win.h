#pragma once
// Runs the program on Windows: the Win32 message loop, the Win32 engine adapter
// and the window host with the page bridge.

#include <string>
#include <vector>

#include "program/program.h"

namespace orvane::program {

// Runs `program` (its event loop and window creation are filled here) and
// returns its exit status once the window host and the engine are torn down.
// The caller ends the process (see program/win/main.cpp).
int RunWithWin32(app::Program program, std::vector<std::string> args);

}  // namespace orvane::program
