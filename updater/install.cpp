#include "updater/install.h"

#include <cstdio>
#include <filesystem>

#include "platform/environment.h"
#include "platform/shell_execute.h"
#include "updater/installer_files.h"
#include "updater/installer_kind.h"
#include "updater/zip_extract.h"

namespace orvane::updater {
namespace {

// Writes the installer of an artefact of kind `artefact` into the working folder.
Result<PreparedInstaller> WriteInstaller(ArtefactKind artefact, std::span<const std::uint8_t> bytes,
                                         const std::string& folder, const std::string& app_name,
                                         const std::string& version) {
  switch (artefact) {
    case ArtefactKind::kExecutable:
    case ArtefactKind::kMsiPackage: {
      const InstallerKind kind =
          artefact == ArtefactKind::kExecutable ? InstallerKind::kNsis : InstallerKind::kWindowsInstaller;
      ORVANE_ASSIGN_OR_RETURN(std::string path, WriteInstallerFile(folder, app_name, version, kind, bytes));
      return PreparedInstaller{kind, std::move(path), folder};
    }
    case ArtefactKind::kZip: {
      ORVANE_RETURN_IF_ERROR(ExtractZip(bytes, folder, LimitsForArchive(bytes.size())));
      // The archive does not say which installer it holds, so the kind comes from the file found
      // in the unpacked folder, not from `artefact`.
      ORVANE_ASSIGN_OR_RETURN(LocatedInstaller found, FindTopLevelInstaller(folder));
      return PreparedInstaller{found.kind, std::move(found.path), folder};
    }
  }
  return Error(kInvalidBinaryFormat);
}

}  // namespace

Result<PreparedInstaller> PrepareInstaller(std::span<const std::uint8_t> bytes, const std::string& app_name,
                                           const std::string& version, const cancellation::CancelToken& cancel) {
  ORVANE_ASSIGN_OR_RETURN(ArtefactKind artefact, DetectArtefactKind(bytes));
  ORVANE_ASSIGN_OR_RETURN(std::string folder, CreateWorkingFolder(app_name, version));
  Result<PreparedInstaller> prepared = WriteInstaller(artefact, bytes, folder, app_name, version);
  if (cancel.cancelled()) {
    // Nobody will start this installer: the folder goes, with whatever it holds.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return Error(kHandOffCancelledText);
  }
  return prepared;
}

Status Install(std::span<const std::uint8_t> bytes, const PendingUpdate& update, const InstallHooks& hooks) {
  if (hooks.cancel.cancelled()) return Error(kHandOffCancelledText);
  ORVANE_ASSIGN_OR_RETURN(PreparedInstaller installer,
                          PrepareInstaller(bytes, update.app_name, update.version, hooks.cancel));
  const InstallerCommand command = BuildInstallerCommand(installer.kind, installer.path, update.settings.windows,
                                                         update.args, platform::EnvironmentValue("SYSTEMROOT"));

  if (hooks.pre_exit_cleanup) hooks.pre_exit_cleanup();
  // The launch result changes nothing (the process ends either way); it is only
  // worth a line on standard error.
  if (Status launched = platform::ShellExecuteOpen(command.program, command.parameters); !launched.ok()) {
    std::fprintf(stderr, "orvane: the installer %s could not be started: %s\n", command.program.c_str(),
                 launched.message().c_str());
  }
  if (hooks.exit_process) {
    hooks.exit_process(0);
    return Ok();
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace orvane::updater
