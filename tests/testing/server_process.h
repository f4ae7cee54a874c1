#pragma once
// A test server script from tests/servers run as a child process: started with an
// argument vector (no shell), its port read from the first line it prints, and
// ended when the object goes away. The child watches its standard input, so it also
// ends when the test program dies without running destructors.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/result.h"

namespace orvane::testing {

class ServerProcess {
 public:
  // Runs `python3 <script> --watch-stdin <args...>` and waits (up to 20 s) for the port.
  static Result<std::unique_ptr<ServerProcess>> Start(const std::string& script, const std::vector<std::string>& args);

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  // Ends the child: SIGTERM, then SIGKILL if it has not gone within two seconds.
  ~ServerProcess();

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  ServerProcess(pid_t pid, int stdin_fd, int port) : pid_(pid), stdin_fd_(stdin_fd), port_(port) {}
  pid_t pid_;
  int stdin_fd_;
  int port_;
};

// A fresh private directory under $TMPDIR (or /tmp), removed with its contents by the
// destructor.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes `contents` to `path` (replacing it); false on failure.
bool WriteFile(const std::string& path, const std::string& contents);
// The whole file, or an empty text when it cannot be read.
std::string ReadFile(const std::string& path);
// Runs a program with arguments (no shell), waits, and returns its exit status
// (-1 when it could not be started or did not exit normally). `quiet` discards its
// standard output and error.
int RunProgram(const std::vector<std::string>& argv, bool quiet = false);

// Sets or removes environment variables for the life of the object and then puts the
// old values back. Only for single-threaded stretches of a test.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();
  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);

 private:
  void Remember(const std::string& name);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace orvane::testing
