/*
 * Starts child processes from argument vectors and ties a server child's life to its object. Start
 * connects the child to two pipes, reads the port from one, and hands the pid and the write end of
 * the other to the ServerProcess, whose destructor ends the child before closing that end.
 * RunProgram shares Spawn but has no pipes and waits without a time limit.
 */
#include "tests/testing/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace orvane::testing {
namespace {

// Spawns argv with the given standard input and output (-1: inherit); `quiet` sends
// standard output and error to /dev/null.
Result<pid_t> Spawn(const std::vector<std::string>& argv, int in_fd, int out_fd, bool quiet) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made in the child is not close-on-exec, so it outlives the pipe ends that Start
  // opened with O_CLOEXEC.
  if (in_fd >= 0) posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> raw;
  raw.reserve(argv.size() + 1);
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH for a bare name such as python3, and returns the error number instead of setting
  // errno.
  const int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Error(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
  return pid;
}

void Reap(pid_t pid) {
  if (kill(pid, SIGTERM) != 0 && errno == ESRCH) {
    waitpid(pid, nullptr, 0);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns 0 while the child still runs, so this looks again every 10 ms until the
    // deadline.
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

Result<std::unique_ptr<ServerProcess>> ServerProcess::Start(const std::string& script,
                                                            const std::vector<std::string>& args) {
  int in_pipe[2];
  int out_pipe[2];
  // Without close-on-exec, another child could inherit in_pipe[1] and hold this child's input open
  // after the test program died.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return Error("pipe failed");
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return Error("pipe failed");
  }
  std::vector<std::string> argv = {"python3", script, "--watch-stdin"};
  argv.insert(argv.end(), args.begin(), args.end());
  Result<pid_t> pid = Spawn(argv, in_pipe[0], out_pipe[1], false);
  // With out_pipe[1] still open here, the read below would not see end of file when the child
  // exits early.
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (!pid.ok()) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return pid.error();
  }

  // Read the first line: the port.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool done = false;
  while (!done) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out_pipe[0], POLLIN, 0};
    // A timeout or an interrupting signal retries with the time left to the fixed deadline, so
    // retries do not extend it.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    const ssize_t n = read(out_pipe[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') {
      done = true;
    } else {
      line += c;
    }
  }
  close(out_pipe[0]);
  int port = 0;
  try {
    // Text that is not a number makes stoi throw, which ends as port 0 and so as a failed start.
    port = done ? std::stoi(line) : 0;
  } catch (...) {
    port = 0;
  }
  if (port <= 0) {
    Reap(*pid);
    close(in_pipe[1]);
    return Error(script + " did not report its port (got \"" + line + "\")");
  }
  // std::make_unique cannot reach the private constructor.
  return std::unique_ptr<ServerProcess>(new ServerProcess(*pid, in_pipe[1], port));
}

ServerProcess::~ServerProcess() {
  Reap(pid_);
  close(stdin_fd_);
}

int RunProgram(const std::vector<std::string>& argv, bool quiet) {
  Result<pid_t> pid = Spawn(argv, -1, -1, quiet);
  if (!pid.ok()) return -1;
  int status = 0;
  if (waitpid(*pid, &status, 0) != *pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace orvane::testing
