#include "platform/shell_execute.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/spawn_setup_linux.h"
#include "support/os_error.h"
#include "support/windows_cmdline.h"

extern char** environ;

namespace orvane::platform {
namespace {

// The child starts clean: its own session (it must outlive us and our
// terminal), clean signals, and only the standard streams open.
int Configure(SpawnSetup& setup) {
  if (int rc = setup.CleanSignals(POSIX_SPAWN_SETSID)) return rc;
  return posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);
}

}  // namespace

int SpawnDetached(const std::vector<std::string>& args, ChildEnded ended) {
  if (args.empty()) return EINVAL;
  // An argument cannot carry a NUL: it would be cut short there, and the program
  // would receive something other than what was checked.
  for (const std::string& a : args) {
    if (a.find('\0') != std::string::npos) return EINVAL;
  }
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (int rc = Configure(setup)) return rc;

  pid_t pid = 0;
  const std::string& file = copies.front();
  const bool search_path = file.find('/') == std::string::npos;
  int rc = search_path ? posix_spawnp(&pid, file.c_str(), setup.actions(), setup.attr(), argv.data(), environ)
                       : posix_spawn(&pid, file.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  if (rc != 0) return rc;
  WatchChild(pid, std::move(ended));
  return 0;
}

Status ShellExecuteOpen(const std::string& file, const std::string& parameters) {
  std::vector<std::string> args = windows_cmdline::SplitArguments(parameters);
  args.insert(args.begin(), file);
  if (int rc = SpawnDetached(args)) return Error(os_error::Text(rc));
  return Ok();
}

}  // namespace orvane::platform
