#pragma once
// The application context: everything fixed at build time that the running
// application needs, built once on the context-creation thread.

#include <string>
#include <vector>

#include "app/config.h"
#include "host/engine/engine.h"

namespace orvane::app {

struct AppContext {
  Config config;
  PackageInfo package;
  host::WindowIcon icon;
  // The global page API scripts, in order: the main API script, then the page
  // modules of the plugins that have one. Injected when the global API is on.
  std::vector<std::string> global_api_scripts;
};

// Builds the context of this build: the configuration record, the package
// information, the window icon. Fails when a value parsed while building does not parse.
Result<AppContext> BuildAppContext();

// Builds the context from another record (tests use variants of the built-in one).
Result<AppContext> BuildAppContextFrom(Config config);

}  // namespace orvane::app
