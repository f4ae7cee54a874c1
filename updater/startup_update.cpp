#include "updater/startup_update.h"

#include "support/log.h"

namespace orvane::updater {

CheckOptions StartupCheckOptions() {
  CheckOptions options;
  options.idle_timeout = kStartupIdleTimeout;
  options.total_timeout = kStartupCheckTimeout;
  return options;
}

DownloadLimits StartupDownloadLimits() {
  DownloadLimits limits;
  limits.idle_timeout = kStartupIdleTimeout;
  limits.total_timeout = kStartupDownloadTimeout;
  return limits;
}

bool UpdateAtStartup(const CheckContext& context, const InstallHooks& hooks) {
  auto update = CheckForUpdate(context, StartupCheckOptions());
  if (!update || !update->has_value()) {
    if (!update) log::Debug("startup update check: " + update.message());
    return false;
  }
  const PendingUpdate& pending = **update;
  auto bytes = DownloadUpdate(pending, DownloadCallbacks{}, StartupDownloadLimits(), context.cancel);
  if (!bytes) {
    log::Debug("startup update download: " + bytes.message());
    return false;
  }
  if (Status installed = Install(*bytes, pending, hooks); !installed) {
    log::Debug("startup update hand-off: " + installed.message());
    return false;
  }
  return true;
}

}  // namespace orvane::updater
