/*
 * Starts the running executable again as a separate process in a session of its own, and returns
 * once it is spawned, without waiting for it.
 */
#include "platform/process.h"

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/os_error.h"

extern char** environ;

namespace orvane::platform {

Status Relaunch(const std::vector<std::string>& args) {
  ORVANE_ASSIGN_OR_RETURN(std::string exe, ExecutablePath());
  std::vector<char*> argv;
  argv.push_back(exe.data());
  // argv needs writable char pointers; they point into this copy, which must stay unchanged until
  // the spawn.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Error(os_error::Text(rc));
  return Ok();
}

}  // namespace orvane::platform
