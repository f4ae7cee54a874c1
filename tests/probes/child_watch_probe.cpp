// A program whose descriptors run out while it watches children, for the child
// watch's test: with no process descriptor to be had, children must still be
// reaped and told (they are looked at in turn).
//
//   orvane_probe_child_watch_probe
// Prints "told N of M, watched K, zombies Z" and exits 0 once every child was
// told, 1 when they were not within 20 s.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_watch.h"

extern char** environ;

namespace {

pid_t StartShell(const char* script) {
  std::string sh = "/bin/sh";
  std::string dash_c = "-c";
  std::string text = script;
  char* argv[] = {sh.data(), dash_c.data(), text.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, sh.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

int Zombies() {
  int zombies = 0;
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end between the listing and the read: read with plain
    // calls, whose failure is a return value (a stream's read error throws).
    const int fd = ::open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) continue;
    const std::string stat(buffer, static_cast<std::size_t>(n));
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' &&
        std::to_string(ppid) == self) {
      ++zombies;
    }
  }
  return zombies;
}

}  // namespace

int main() {
  using orvane::platform::WatchChild;
  using orvane::platform::WatchedChildren;
  // The watch starts (its thread and wake descriptor) while descriptors are plenty.
  std::atomic<int> told{0};
  WatchChild(StartShell("exit 0"), [&told] { ++told; });
  while (told == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Then every descriptor is taken (close-on-exec, so the children start clean).
  rlimit limit{64, 64};
  ::setrlimit(RLIMIT_NOFILE, &limit);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);

  constexpr int kChildren = 5;
  for (int i = 0; i < kChildren; ++i) WatchChild(StartShell("sleep 0.3"), [&told] { ++told; });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (told < kChildren + 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (int fd : taken) ::close(fd);
  std::printf("told %d of %d, watched %zu, zombies %d\n", told.load() - 1, kChildren, WatchedChildren(), Zombies());
  return told == kChildren + 1 ? 0 : 1;
}
