#pragma once
// The startup update routine's steps, on their own: they need the update
// settings and the facts of the running program, no window and no web view, so
// the routine can run before any web view exists (and without an engine at all).

#include <chrono>

#include "updater/check.h"
#include "updater/download.h"
#include "updater/install.h"

namespace orvane::updater {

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

// The routine: a check with the options above; when it finds an update, the
// download with its verification, then the hand-off to the installer. Every
// failure ends it silently (a line on the debug log). Returns true when the
// hand-off returned (possible only when `hooks` ends no process), false when the
// routine ended early. Blocks: run it on the task runtime.
bool UpdateAtStartup(const CheckContext& context, const InstallHooks& hooks);

}  // namespace orvane::updater
