// Opens addresses through the shell plugin's opener, as `plugin:shell|open`
// does for a page (Windows has no web view here to send the command from).
//
//   orvane_shell_open_probe <address>...
// Prints "opened <address>" or "failed <address>: <text>" for each, in turn,
// and waits until the opener reports each one ended. Exits 0 when every
// address was opened, 1 otherwise.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "shell/shell_plugin.h"
#include "platform/command_line_win.h"

int main() {
  using namespace orvane;
  const shell::Opener opener = shell::PlatformOpener();
  int failures = 0;
  for (const std::string& address : platform::ProcessArguments()) {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    Status opened = opener(address, std::nullopt, [&] {
      std::lock_guard lock(mutex);
      ended = true;
      changed.notify_all();
    });
    if (!opened) {
      std::printf("failed %s: %s\n", address.c_str(), opened.message().c_str());
      ++failures;
      continue;
    }
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended; })) {
      std::printf("not ended %s\n", address.c_str());
      ++failures;
      continue;
    }
    std::printf("opened %s\n", address.c_str());
  }
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}
