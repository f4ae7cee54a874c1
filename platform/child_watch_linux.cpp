#include "platform/child_watch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::platform {
namespace {

// A descriptor closed when its owner goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Child {
  pid_t pid = 0;
  Fd pidfd;  // readable once the child has ended; invalid when none could be had
  ChildEnded ended;
};

// A descriptor that becomes readable when `pid` ends, or -1. Called through
// syscall(): this C library's <sys/pidfd.h> does not declare it for C++. The
// descriptor is close-on-exec, so no program we start inherits it.
int OpenPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// True when `pid` has ended and is now reaped (or was reaped by someone else).
bool Reap(pid_t pid) {
  for (;;) {
    pid_t rc = ::waitpid(pid, nullptr, WNOHANG);
    if (rc == pid) return true;
    if (rc == 0) return false;
    if (errno == EINTR) continue;
    return true;  // ECHILD: not ours (any more); nothing is left to wait for
  }
}

class ChildWatch {
 public:
  void Add(pid_t pid, ChildEnded ended) {
    Child child{pid, Fd(OpenPidFd(pid)), std::move(ended)};
    std::vector<ChildEnded> done;
    {
      std::lock_guard lock(mutex_);
      children_.push_back(std::move(child));
      if (!StartLocked()) done = ReapEndedLocked(/*all=*/true);
    }
    Wake();
    for (ChildEnded& ended_child : done) {
      if (ended_child) ended_child();
    }
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return children_.size();
  }

 private:
  // REQUIRES: mutex_ held. True when the thread runs (or now started).
  bool StartLocked() {
    if (started_) return true;
    if (!wake_.valid()) wake_ = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.valid()) return false;
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    started_ = true;
    return true;
  }

  void Wake() {
    std::lock_guard lock(mutex_);
    if (!wake_.valid()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_.get(), &one, sizeof one);
  }

  // REQUIRES: mutex_ held. Removes the children that have ended and returns
  // their callbacks; with `all` false only those the last poll marked.
  std::vector<ChildEnded> ReapEndedLocked(bool all, const std::vector<pollfd>& polled = {}) {
    std::vector<int> readable;
    for (const pollfd& p : polled) {
      if (p.revents != 0) readable.push_back(p.fd);
    }
    std::sort(readable.begin(), readable.end());
    std::vector<ChildEnded> done;
    for (std::size_t i = 0; i < children_.size();) {
      Child& child = children_[i];
      const bool look =
          all || !child.pidfd.valid() || std::binary_search(readable.begin(), readable.end(), child.pidfd.get());
      if (look && Reap(child.pid)) {
        done.push_back(std::move(child.ended));
        children_[i] = std::move(children_.back());
        children_.pop_back();
      } else {
        ++i;
      }
    }
    return done;
  }

  void Run() {
    ::pthread_setname_np(::pthread_self(), "child watch");
    std::vector<pollfd> fds;
    for (;;) {
      bool any_without_fd = false;
      fds.clear();
      {
        std::lock_guard lock(mutex_);
        fds.push_back({wake_.get(), POLLIN, 0});
        for (const Child& child : children_) {
          // Only this thread removes children, so their descriptors stay open
          // while it polls them without the lock.
          if (child.pidfd.valid()) {
            fds.push_back({child.pidfd.get(), POLLIN, 0});
          } else {
            any_without_fd = true;
          }
        }
      }
      const int timeout = any_without_fd ? static_cast<int>(kChildPollInterval.count()) : -1;
      if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
        // Cannot happen with valid descriptors; do not spin if it does.
        std::this_thread::sleep_for(kChildPollInterval);
      }
      if (fds[0].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t read_bytes = ::read(wake_.get(), &count, sizeof count);
      }
      std::vector<ChildEnded> done;
      {
        std::lock_guard lock(mutex_);
        done = ReapEndedLocked(/*all=*/false, fds);
      }
      for (ChildEnded& ended : done) {
        if (ended) ended();
      }
    }
  }

  mutable std::mutex mutex_;
  std::vector<Child> children_;  // guarded by mutex_
  Fd wake_;                      // guarded by mutex_ until the thread starts; never replaced after
  bool started_ = false;         // guarded by mutex_
};

ChildWatch& TheWatch() {
  // Never destroyed: its thread may be in poll() when the process ends.
  static ChildWatch* watch = new ChildWatch;  // NOLINT(cppcoreguidelines-owning-memory): kept for the process's life
  return *watch;
}

}  // namespace

void WatchChild(int pid, ChildEnded ended) { TheWatch().Add(pid, std::move(ended)); }

std::size_t WatchedChildren() { return TheWatch().size(); }

}  // namespace orvane::platform
