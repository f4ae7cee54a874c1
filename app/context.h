#pragma once
// The application context: everything fixed at build time that the running
// application needs, built once on the context-creation thread.

#include <memory>
#include <string>
#include <vector>

#include "bridge/authorization/permission_table.h"
#include "config/config.h"
#include "engine/web_view_creation.h"

namespace orvane::app {

struct AppContext {
  config::Config config;
  config::PackageInfo package;
  engine::WindowIcon icon;
  // The permission table of this build, compiled from the resolved permission data.
  std::shared_ptr<const bridge::PermissionTable> permissions;
  // The global page API scripts, in order: the main API script, then the page
  // modules of the plugins that have one. Injected when the global API is on.
  std::vector<std::string> global_api_scripts;
};

// Builds the context of this build: the configuration record, the package
// information, the window icon and the permission table. Fails when a value
// parsed while building does not parse or a permission pattern does not compile.
Result<AppContext> BuildAppContext();

// Builds the context from another record (tests use variants of the built-in one),
// with the permission data of this build or with other resolved permission data.
Result<AppContext> BuildAppContextFrom(config::Config config);
Result<AppContext> BuildAppContextFrom(config::Config config, const bridge::PermissionTableSource& permissions);

}  // namespace orvane::app
