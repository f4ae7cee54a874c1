/*
 * Builds the program and parameter text that start an installer. BuildInstallerCommand branches on
 * the installer kind: an NSIS installer is itself the program, while a package is handed to
 * msiexec. Either branch fills an ordered argument list, which is then joined into one string with
 * no further quoting, so elements must already be in their final written form. The functions keep
 * no state and take the system root as a parameter instead of reading the environment.
 */
#include "updater/installer_command.h"

#include "support/utf8.h"
#include "support/windows_cmdline.h"

namespace orvane::updater {
namespace {

std::vector<std::string> NsisSwitches(InstallMode mode) {
  switch (mode) {
    case InstallMode::kPassive:
      return {"/P", "/R"};
    case InstallMode::kBasicUi:
      return {};
    case InstallMode::kQuiet:
      return {"/S", "/R"};
  }
  return {};
}

std::string WindowsInstallerSwitch(InstallMode mode) {
  switch (mode) {
    case InstallMode::kPassive:
      return "/passive";
    case InstallMode::kBasicUi:
      return "/qb+";
    case InstallMode::kQuiet:
      return "/quiet";
  }
  // Reached only for a value outside the enumerators; such a value is treated as passive.
  return "/passive";
}

std::string JoinWithBlanks(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ' ';
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string EscapeLaunchAppArgument(std::string_view raw) {
  std::string argument = utf8::Repair(raw);
  // The literal is four double quotes. Inside the quoted property value a doubled quote stands for
  // one, so the installer sees an empty quoted argument. This return also keeps front() below
  // valid.
  if (argument.empty()) return "\"\"\"\"";
  if (argument.find_first_of(" \"") == std::string::npos) return argument;

  std::string escaped;
  escaped.reserve(argument.size() + 8);
  for (char c : argument) {
    if (c == '"') {
      escaped += "\"\"\"\"";
    } else {
      escaped += c;
    }
  }
  // The position is looked up after the quotes were multiplied, so it fits the `escaped` text that
  // is cut. The first `=` decides: `-a=b=c d` becomes `-a=""b=c d""`, while `a=b c` has no leading
  // dash and becomes `""a=b c""`.
  const std::size_t equals = escaped.find('=');
  if (escaped.front() == '-' && equals != std::string::npos) {
    return escaped.substr(0, equals) + "=\"\"" + escaped.substr(equals + 1) + "\"\"";
  }
  return "\"\"" + escaped + "\"\"";
}

// The outer quotes hold the whole list together as one property: the arguments `--open` and `a b`
// give `LAUNCHAPPARGS="--open ""a b"""`, and no arguments give `LAUNCHAPPARGS=""`.
std::string LaunchAppArgsProperty(const std::vector<std::string>& process_args) {
  std::vector<std::string> escaped;
  escaped.reserve(process_args.size());
  for (const std::string& arg : process_args) escaped.push_back(EscapeLaunchAppArgument(arg));
  return "LAUNCHAPPARGS=\"" + JoinWithBlanks(escaped) + "\"";
}

std::vector<std::string> NsisArguments(InstallMode mode, const std::vector<std::string>& process_args,
                                       const std::vector<std::string>& installer_args) {
  // In quiet mode with process argument `--open` and installer argument `/X` the list is /S /R
  // /UPDATE /ARGS --open /X.
  std::vector<std::string> args = NsisSwitches(mode);
  args.emplace_back("/UPDATE");
  args.emplace_back("/ARGS");
  args.insert(args.end(), process_args.begin(), process_args.end());
  args.insert(args.end(), installer_args.begin(), installer_args.end());
  return args;
}

std::vector<std::string> WindowsInstallerArguments(InstallMode mode, const std::string& package_path,
                                                   const std::vector<std::string>& process_args,
                                                   const std::vector<std::string>& installer_args) {
  std::vector<std::string> args;
  args.emplace_back("/i");
  // Quoted here because the later join only puts blanks between the elements.
  args.push_back(windows_cmdline::QuoteArgument(package_path));
  args.push_back(WindowsInstallerSwitch(mode));
  args.emplace_back("/promptrestart");
  args.insert(args.end(), installer_args.begin(), installer_args.end());
  args.emplace_back("AUTOLAUNCHAPP=True");
  args.push_back(LaunchAppArgsProperty(process_args));
  return args;
}

std::string MsiexecProgram(const std::optional<std::string>& systemroot) {
  // Without a usable folder the bare name is returned, which leaves finding the program to the
  // shell.
  if (!systemroot || !utf8::IsValid(*systemroot)) return "msiexec.exe";
  return *systemroot + "\\System32\\msiexec.exe";
}

InstallerCommand BuildInstallerCommand(InstallerKind kind, const std::string& installer_path,
                                       const WindowsInstallSettings& settings,
                                       const std::vector<std::string>& process_args,
                                       const std::optional<std::string>& systemroot) {
  InstallerCommand command;
  if (kind == InstallerKind::kNsis) {
    command.program = installer_path;
    command.arguments = NsisArguments(settings.install_mode, process_args, settings.installer_args);
  } else {
    command.program = MsiexecProgram(systemroot);
    command.arguments =
        WindowsInstallerArguments(settings.install_mode, installer_path, process_args, settings.installer_args);
  }
  command.parameters = JoinWithBlanks(command.arguments);
  return command;
}

}  // namespace orvane::updater
