#include "platform/process.h"

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace orvane::platform {

Result<std::string> ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return Error(std::string(std::strerror(errno)) + " (os error " + std::to_string(errno) + ")");
  return std::string(buf, static_cast<std::size_t>(n));
}

Status Relaunch(const std::vector<std::string>& args) {
  ORVANE_ASSIGN_OR_RETURN(std::string exe, ExecutablePath());
  std::vector<char*> argv;
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Error(std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")");
  return Ok();
}

}  // namespace orvane::platform
