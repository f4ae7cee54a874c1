// The startup update routine of the Windows build on its own: what orvane.exe
// runs at start-up before it creates any web view, from the same built-in
// configuration (the updater settings with the web-app host's endpoint and the
// deployment's public key, the package's name and version), with this process's
// arguments as the arguments handed to the installer. It stands in for
// orvane.exe in the tests under wine until the program's own start-up path runs
// there.
//
// Exit status: 0 after the hand-off to the installer (the routine ends the
// process as the program does), 3 when the routine ended without a hand-off
// (no update, or a failure: the program would keep running), 101 when the
// configuration cannot be read. ORVANE_LOG=debug shows why the routine ended.
#include <cstdio>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/executable_path.h"
#include "support/semver.h"
#include "updater/startup_update.h"
#include "updater/updater_settings.h"

namespace {

using namespace orvane;

orvane::Result<updater::CheckContext> ContextFromConfiguration(std::vector<std::string> args) {
  const config::Config config = config::BuiltinConfig();
  ORVANE_ASSIGN_OR_RETURN(config::PackageInfo package, config::CheckConfigAndDerivePackage(config));
  auto settings = config.plugins.find("updater");
  if (settings == config.plugins.end()) return Error("the configuration has no updater settings");
  updater::CheckContext context;
  ORVANE_ASSIGN_OR_RETURN(context.settings, updater::ReadUpdaterSettings(settings->second));
  ORVANE_ASSIGN_OR_RETURN(context.current_version, semver::Version::Parse(package.version));
  context.app_name = package.name;
  context.args = std::move(args);
  ORVANE_ASSIGN_OR_RETURN(context.build, updater::CurrentBuildFacts());
  context.executable_path = platform::ExecutablePath;
  return context;
}

}  // namespace

int main(int argc, char** argv) {
  Result<updater::CheckContext> context = ContextFromConfiguration(std::vector<std::string>(argv + 1, argv + argc));
  if (!context) {
    std::fprintf(stderr, "startup_update_runner: %s\n", context.message().c_str());
    return 101;
  }
  updater::InstallHooks hooks;
  hooks.pre_exit_cleanup = [] { std::printf("pre-exit clean-up\n"); };
  const bool returned = updater::UpdateAtStartup(*context, hooks);
  std::printf(returned ? "the hand-off returned\n" : "the routine ended without a hand-off\n");
  return 3;
}
