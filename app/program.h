#pragma once
// This program's own choices on top of the run sequence: its plugins, its setup
// hook, and what it adds to every web view.

#include "app/run.h"

namespace orvane::host {
class WindowHost;
}

namespace orvane::app {

// The run sequence's pieces that do not depend on the platform layer.
Program ThisProgram();

// Adds the program's schemes, scripts and message handler to the window host.
void ConfigureWindowHost(Application& app, host::WindowHost& windows);

}  // namespace orvane::app
