#include "app/context.h"

#include "app/assets.h"

namespace orvane::app {

Result<AppContext> BuildAppContextFrom(Config config) {
  ORVANE_ASSIGN_OR_RETURN(PackageInfo package, CheckConfigAndDerivePackage(config));
  AppContext context;
  context.config = std::move(config);
  context.package = std::move(package);
  context.icon = host::WindowIcon{kWindowIconSize, kWindowIconSize, WindowIconPixels()};
  return context;
}

Result<AppContext> BuildAppContext() { return BuildAppContextFrom(BuiltinConfig()); }

}  // namespace orvane::app
