#include "platform/bounded_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/spawn_setup_linux.h"
#include "support/os_error.h"

extern char** environ;

namespace orvane::platform {
namespace {

// Descriptors of the parent side are moved at or above this number, so that
// none of them sits where the child's standard streams or fd 3 go.
constexpr int kHighFd = 10;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Moves `fd` to a close-on-exec descriptor at or above kHighFd.
int Lift(int fd) {
  if (fd < 0) return fd;
  int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, kHighFd);
  ::close(fd);
  return lifted;
}

Status SealedMemoryFile(const std::string& bytes, Fd& out) {
  out.reset(Lift(::memfd_create("orvane-fd3", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
  if (out.get() < 0) return Error(os_error::Text(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(out.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Error(os_error::Text(errno));
    written += static_cast<std::size_t>(n);
  }
  if (::fcntl(out.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) < 0 ||
      ::lseek(out.get(), 0, SEEK_SET) < 0) {
    return Error(os_error::Text(errno));
  }
  return Ok();
}

// A group of its own (so a kill reaches whatever it started), clean signals,
// and exactly the descriptors named here.
int Configure(SpawnSetup& setup, int error_write, int data_fd) {
  if (int rc = setup.CleanSignals(POSIX_SPAWN_SETPGROUP)) return rc;
  if (int rc = posix_spawnattr_setpgroup(setup.attr(), 0)) return rc;
  posix_spawn_file_actions_t* actions = setup.actions();
  if (int rc = posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) return rc;
  if (int rc = posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0)) return rc;
  if (int rc = posix_spawn_file_actions_adddup2(actions, error_write, STDERR_FILENO)) return rc;
  int first_closed = STDERR_FILENO + 1;
  if (data_fd >= 0) {
    if (int rc = posix_spawn_file_actions_adddup2(actions, data_fd, 3)) return rc;
    first_closed = 4;
  }
  return posix_spawn_file_actions_addclosefrom_np(actions, first_closed);
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

enum class ChildState { kRunning, kEnded, kCollectedElsewhere };

// kEnded once the child has ended; it stays a zombie (not reaped), so its
// process group still exists and can be swept without hitting a reused number.
ChildState StateOf(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
    // Reaped by someone else (a handler that waits for any child): its number
    // may already be another's, so nothing more is done with it.
    if (errno != EINTR) return ChildState::kCollectedElsewhere;
  }
  return info.si_pid == pid ? ChildState::kEnded : ChildState::kRunning;
}

}  // namespace

Result<BoundedOutcome> RunBounded(const BoundedCommand& command) {
  if (command.argv.empty()) return Error(os_error::Text(EINVAL));
  for (const std::string& a : command.argv) {
    if (a.find('\0') != std::string::npos) return Error(os_error::Text(EINVAL));
  }
  Fd data;
  if (!command.data_at_fd3.empty()) ORVANE_RETURN_IF_ERROR(SealedMemoryFile(command.data_at_fd3, data));
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) < 0) return Error(os_error::Text(errno));
  Fd error_read(Lift(pipe_fds[0]));
  Fd error_write(Lift(pipe_fds[1]));
  if (error_read.get() < 0 || error_write.get() < 0) return Error(os_error::Text(EMFILE));

  std::vector<std::string> copies = command.argv;
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  SpawnSetup setup;
  if (int rc = Configure(setup, error_write.get(), data.get())) return Error(os_error::Text(rc));
  pid_t pid = 0;
  const std::string& file = copies.front();
  int rc = file.find('/') == std::string::npos
               ? posix_spawnp(&pid, file.c_str(), setup.actions(), setup.attr(), argv.data(), environ)
               : posix_spawn(&pid, file.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  if (rc != 0) return Error(os_error::Text(rc));
  error_write.reset();
  data.reset();

  BoundedOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + command.timeout;
  // Standard error while the program runs, in short slices so that its end is
  // seen even while something it started still holds the pipe open.
  constexpr int kSliceMs = 20;
  bool open = true;
  ChildState state = ChildState::kRunning;
  char buffer[4096];
  auto read_some = [&](int wait_ms) {
    pollfd p{error_read.get(), POLLIN, 0};
    int ready = ::poll(&p, 1, wait_ms);
    if (ready <= 0) return false;
    ssize_t n = ::read(error_read.get(), buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) {
      open = false;
      return false;
    }
    std::size_t keep = std::min(static_cast<std::size_t>(n), command.error_output_limit - outcome.error_output.size());
    outcome.error_output.append(buffer, keep);
    return true;
  };
  while (state == ChildState::kRunning && RemainingMs(deadline) > 0) {
    if (open) {
      read_some(std::min(kSliceMs, RemainingMs(deadline)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state = StateOf(pid);
  }
  // What it wrote just before it ended.
  while (state != ChildState::kRunning && open && read_some(0)) {
  }
  if (state == ChildState::kCollectedElsewhere) {
    outcome.status_unknown = true;
    return outcome;
  }
  outcome.timed_out = state == ChildState::kRunning;
  // Whatever it started and left in its group goes with it.
  ::kill(-pid, SIGKILL);
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (reaped != pid) {
    outcome.status_unknown = !outcome.timed_out;
    return outcome;
  }
  if (!outcome.timed_out) {
    if (WIFEXITED(status)) {
      outcome.exited = true;
      outcome.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
    }
  }
  return outcome;
}

}  // namespace orvane::platform
