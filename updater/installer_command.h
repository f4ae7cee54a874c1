#pragma once
// The command line that starts an installer: program and parameter text for the
// install mode, the settings' extra installer arguments and this process's own
// arguments (which the installer hands to the updated program).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/updater_settings.h"

namespace orvane::updater {

enum class InstallerKind {
  kNsis,              // executable installer: started itself
  kWindowsInstaller,  // .msi package: started through msiexec.exe
};

struct InstallerCommand {
  std::string program;                 // what the shell starts
  std::vector<std::string> arguments;  // the elements of the parameter text, in order
  std::string parameters;              // the arguments joined by single blanks
};

// One process argument as written inside the LAUNCHAPPARGS property value.
// Invalid UTF-8 is first replaced by U+FFFD. Empty: four double quotes. Without
// a blank or double quote: unchanged. Otherwise each double quote becomes four;
// then "-name=value" is written -name=""value"" and anything else ""argument"".
std::string EscapeLaunchAppArgument(std::string_view argument);

// LAUNCHAPPARGS="<escaped arguments joined by single blanks>".
std::string LaunchAppArgsProperty(const std::vector<std::string>& process_args);

// Executable installer: the mode's switches (/P /R, none, /S /R), /UPDATE,
// /ARGS, the process arguments, the installer arguments, all unchanged.
std::vector<std::string> NsisArguments(InstallMode mode, const std::vector<std::string>& process_args,
                                       const std::vector<std::string>& installer_args);

// Windows Installer: /i, the package path, the mode's switch (/passive, /qb+,
// /quiet), /promptrestart, the installer arguments unchanged,
// AUTOLAUNCHAPP=True and the LAUNCHAPPARGS property. The package path is put in
// double quotes when it holds a blank or a double quote, so that a temporary
// folder such as C:\Users\Ada Lovelace\... reaches msiexec as one argument.
std::vector<std::string> WindowsInstallerArguments(InstallMode mode, const std::string& package_path,
                                                   const std::vector<std::string>& process_args,
                                                   const std::vector<std::string>& installer_args);

// `systemroot` (the SYSTEMROOT environment value) followed by
// \System32\msiexec.exe; plain msiexec.exe when it is absent or not valid UTF-8.
std::string MsiexecProgram(const std::optional<std::string>& systemroot);

// The whole command for an installer at `installer_path`.
InstallerCommand BuildInstallerCommand(InstallerKind kind, const std::string& installer_path,
                                       const WindowsInstallSettings& settings,
                                       const std::vector<std::string>& process_args,
                                       const std::optional<std::string>& systemroot);

}  // namespace orvane::updater
