#pragma once
// The update plugin `updater`: reads and checks its settings when it is set up,
// and the startup update routine that the program's setup hook starts.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "app/plugin.h"
#include "updater/check.h"
#include "updater/download.h"
#include "updater/install.h"
#include "updater/update_commands.h"
#include "updater/updater_settings.h"

namespace orvane::updater {

// The settings the plugin read at set-up, shared with the startup routine.
// Written once on the main thread during set-up.
class UpdaterState {
 public:
  void SetSettings(UpdaterSettings settings);
  std::optional<UpdaterSettings> settings() const;

 private:
  mutable std::mutex mutex_;
  std::optional<UpdaterSettings> settings_;  // guarded by mutex_
};

// The plugin: settings at set-up, and the page commands `check`, `download`,
// `install` and `download_and_install`. Its page commands keep the parts of
// the application they work with (app::PluginParts); `state` holds only the
// settings.
app::Plugin UpdaterPlugin(const std::shared_ptr<UpdaterState>& state);

// The page commands' view of the running application.
UpdateCommandEnv UpdateCommandEnvFor(const app::PluginParts& parts, const UpdaterSettings& settings);

// Everything a check needs of the running application, with no options.
Result<CheckContext> CheckContextFor(const app::PluginParts& parts, const UpdaterSettings& settings);

// The hooks through which a hand-off reaches the application: its pre-exit
// clean-up, and the end of the process with the installer's status.
InstallHooks InstallHooksFor(const app::PluginParts& parts);

// The time bounds of the startup update routine. Nobody waits for the routine,
// so they only have to end a server that stalls or trickles, and may be generous
// for a real slow connection:
//  - idle, 30 s without a byte: a working connection, however slow (a mobile link
//    at a few KiB/s), delivers something every second; TCP's retransmission
//    back-off on a lossy link waits 1 + 2 + 4 + 8 s before its fifth try, which
//    still passes.
//  - the check, 2 min for every endpoint and redirect together: a manifest is a
//    few KiB (256 KiB at most), so even at 5 KiB/s with slow name resolution and
//    handshakes it arrives in well under a minute.
//  - the download, 60 min: an installer of 100 MiB at 0.25 Mbit/s (a poor mobile
//    connection) takes about 55 min. A server that trickles makes the routine hold
//    at most what it sent (the buffer grows with the bytes) for this long.
inline constexpr std::chrono::seconds kStartupIdleTimeout{30};
inline constexpr std::chrono::minutes kStartupCheckTimeout{2};
inline constexpr std::chrono::minutes kStartupDownloadTimeout{60};

// The check options and download limits of the routine: no page options, the
// bounds above.
CheckOptions StartupCheckOptions();
DownloadLimits StartupDownloadLimits();

// The startup update routine: check, download and verify, hand off to the
// installer; every failure ends it silently. A hand-off that returns is followed
// by a restart. Blocks: run it on the task runtime.
void RunStartupUpdate(const app::PluginParts& parts, const UpdaterSettings& settings);

}  // namespace orvane::updater
