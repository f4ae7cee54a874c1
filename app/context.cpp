/*
 * Builds the application context from a configuration record and permission data. The other
 * overloads lead to the one that takes both; there the configuration check and the permission
 * compile come first, and a failure in either returns before any context exists.
 */
#include "app/context.h"

#include "app/permission_data.h"
#include "bridge/page_api.h"
#include "host/assets.h"

namespace orvane::app {

Result<AppContext> BuildAppContextFrom(config::Config config) {
  return BuildAppContextFrom(std::move(config), ResolvedPermissionSource());
}

Result<AppContext> BuildAppContextFrom(config::Config config, const bridge::PermissionTableSource& permissions) {
  ORVANE_ASSIGN_OR_RETURN(config::PackageInfo package, config::CheckConfigAndDerivePackage(config));
  ORVANE_ASSIGN_OR_RETURN(std::shared_ptr<const bridge::PermissionTable> table,
                          bridge::PermissionTable::Compile(permissions));
  AppContext context;
  // `config` is given up only here, after CheckConfigAndDerivePackage has read it.
  context.config = std::move(config);
  context.package = std::move(package);
  context.icon = engine::WindowIcon{host::kWindowIconSize, host::kWindowIconSize, host::WindowIconPixels()};
  context.permissions = std::move(table);
  context.global_api_scripts = bridge::GlobalApiScripts();
  return context;
}

Result<AppContext> BuildAppContext() { return BuildAppContextFrom(config::BuiltinConfig()); }

}  // namespace orvane::app
