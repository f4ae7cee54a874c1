#pragma once
// Running a short helper program and waiting for it, within a time bound: a
// check that must not hold the start-up up when the helper hangs.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "support/result.h"

namespace orvane::platform {

struct BoundedCommand {
  // argv[0] is the program (a path, or a name searched on the program search path).
  std::vector<std::string> argv;
  // Bytes the program finds open at file descriptor 3, as a sealed read-only
  // memory file (a helper that reads a filter or an argument list from a
  // descriptor); nothing is open there when empty.
  std::string data_at_fd3;
  // The program and everything it starts are killed when it has not ended by then.
  std::chrono::milliseconds timeout{0};
  // How much of its standard error is kept; the rest is read and dropped.
  std::size_t error_output_limit = 0;
};

struct BoundedOutcome {
  bool timed_out = false;  // killed at the time bound
  bool exited = false;     // ended by itself with `exit_status`
  int exit_status = 0;
  int signal = 0;  // the signal that ended it, when it did not exit
  // It ended, but its status was collected by another wait in this process
  // (one for any child), so how it ended is unknown.
  bool status_unknown = false;
  std::string error_output;
};

// Starts the command with standard input and output on /dev/null, standard
// error captured, no other descriptor inherited, in a process group of its own;
// waits at most `timeout`, then kills the whole group and collects it. No child
// is left behind either way. Fails with the operating system's text when the
// program cannot be started at all (not found, not executable).
Result<BoundedOutcome> RunBounded(const BoundedCommand& command);

}  // namespace orvane::platform
