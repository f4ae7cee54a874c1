#include "platform/shell_execute.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "support/os_error.h"
#include "support/windows_cmdline.h"

extern char** environ;

namespace orvane::platform {
namespace {

// RAII for the spawn attribute and file-action objects.
class SpawnSetup {
 public:
  SpawnSetup() {
    attr_ok_ = posix_spawnattr_init(&attr_) == 0;
    actions_ok_ = posix_spawn_file_actions_init(&actions_) == 0;
  }
  ~SpawnSetup() {
    if (attr_ok_) posix_spawnattr_destroy(&attr_);
    if (actions_ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child starts clean: its own session (it must outlive us and our
  // terminal), no blocked signals, every signal at its default action (an
  // ignored SIGPIPE of ours must not leak into it), and only the standard
  // streams open.
  int Configure() {
    if (!attr_ok_ || !actions_ok_) return ENOMEM;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (int rc = posix_spawnattr_setsigmask(&attr_, &none)) return rc;
    if (int rc = posix_spawnattr_setsigdefault(&attr_, &all)) return rc;
    if (int rc =
            posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)) {
      return rc;
    }
    return posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }

  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_{};
  posix_spawn_file_actions_t actions_{};
  bool attr_ok_ = false;
  bool actions_ok_ = false;
};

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
  if (int rc = setup.Configure()) return rc;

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
  if (int rc = SpawnDetached(args)) return Error(OsErrorText(rc));
  return Ok();
}

}  // namespace orvane::platform
