#pragma once
// Where an update's installer is written: a new working folder in the user's
// temporary folder, and the installer file in it.
//
//   working folder:  <temp>/<app>-<version>-updater-<6 random letters or digits>
//   installer file:  <app>-<version>-installer.exe   (or .msi for a package)
//
// Both stay in place after the hand-off: the installer runs from there.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"
#include "updater/installer_command.h"

namespace orvane::updater {

// Six characters drawn uniformly from A-Z, a-z and 0-9 with the system's random source.
std::string RandomFolderSuffix();

std::string WorkingFolderName(std::string_view app_name, std::string_view version, std::string_view suffix);

std::string InstallerFileName(std::string_view app_name, std::string_view version, InstallerKind kind);

// Creates a new working folder in the temporary folder (platform::TempDirectory())
// and returns its path; draws a new suffix while the name is taken. Fails with
// the operating system's text and error number.
Result<std::string> CreateWorkingFolder(std::string_view app_name, std::string_view version);

// Writes `bytes` as the installer file of `kind` in `folder` and returns its
// path. A file that cannot be written completely is removed; the error carries
// the operating system's text and error number.
Result<std::string> WriteInstallerFile(const std::string& folder, std::string_view app_name, std::string_view version,
                                       InstallerKind kind, std::span<const std::uint8_t> bytes);

inline constexpr char kBinaryNotFound[] = "binary for the current target not found in the archive";

struct LocatedInstaller {
  InstallerKind kind;
  std::string path;
};

// The installer among the top-level entries of an unpacked archive: the first
// file, in the order the file system lists the folder, whose name extension is
// exactly "exe" (executable installer) or "msi" (package); case matters, so
// setup.EXE does not count, and neither do folders or anything in a sub-folder.
// Fails with "binary for the current target not found in the archive".
Result<LocatedInstaller> FindTopLevelInstaller(const std::string& folder);

}  // namespace orvane::updater
