#pragma once
// Runs a program (argv, no shell), waits for it, and returns its exit status with
// everything it wrote to standard output and standard error.

#include <string>
#include <vector>

namespace orvane::testing {

struct ProgramOutput {
  int status = -1;  // exit status; -1 when it could not start or was killed by a signal
  std::string out;
  std::string err;
};

ProgramOutput RunCaptured(const std::vector<std::string>& argv);

}  // namespace orvane::testing
