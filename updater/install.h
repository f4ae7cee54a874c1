#pragma once
// The installer hand-off: verified update bytes become a running installer,
// and the application ends so that the installer can replace it.
//
// Steps: decide the artefact kind from the bytes; write the installer (or
// unpack the ZIP that holds it) into a new working folder in the temporary
// folder; build the installer's command line from the install mode, the
// settings' installer arguments and this process's arguments; run the
// application's pre-exit clean-up; start the installer through the shell
// (its result is not examined); end the process with status 0.
//
// Runs on the task that asked for it, never on the main thread. A failure
// before the clean-up returns its text and the application keeps running; the
// working folder and any complete installer file stay where they are.
//
// Cancellation (the application is ending while the hand-off prepares): the
// hand-off stops before the clean-up with kHandOffCancelledText, and removes the
// working folder it made, so an abandoned installer is not left behind.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "support/cancel_token.h"
#include "support/result.h"
#include "updater/installer_command.h"
#include "updater/pending_update.h"

namespace orvane::updater {

inline constexpr char kHandOffCancelledText[] = "the installer hand-off was cancelled: the application is ending";

// How the hand-off reaches the application around it.
struct InstallHooks {
  // The application's ordinary pre-exit clean-up, run just before the launch.
  std::function<void()> pre_exit_cleanup;
  // Ends the process with `status`. The application's hook does not return;
  // when a hook does return (a test observing the hand-off), Install returns Ok.
  // Unset: the process ends at once with that status.
  std::function<void(int status)> exit_process;
  // Cancelled when the application ends: the hand-off then stops before the launch.
  cancellation::CancelToken cancel;
};

// The installer written for an update, ready to start.
struct PreparedInstaller {
  InstallerKind kind;
  std::string path;            // the installer file
  std::string working_folder;  // the new folder in the temporary folder holding it
};

// Steps up to the launch: artefact kind, working folder, installer file. When
// `cancel` is cancelled once the files are written, the working folder is removed
// again and the result is kHandOffCancelledText.
Result<PreparedInstaller> PrepareInstaller(std::span<const std::uint8_t> bytes, const std::string& app_name,
                                           const std::string& version, const cancellation::CancelToken& cancel = {});

// The whole hand-off for `update`. Returns only on failure (or when the exit
// hook returns).
Status Install(std::span<const std::uint8_t> bytes, const PendingUpdate& update, const InstallHooks& hooks);

}  // namespace orvane::updater
