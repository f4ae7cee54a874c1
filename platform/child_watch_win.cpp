#include "platform/child_watch.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/thread_name.h"

namespace orvane::platform {
namespace {

// A process handle closed when its owner goes.
class ProcessHandle {
 public:
  ProcessHandle() = default;
  explicit ProcessHandle(HANDLE h) : h_(h) {}
  ~ProcessHandle() {
    if (h_ != nullptr) ::CloseHandle(h_);
  }
  ProcessHandle(ProcessHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  ProcessHandle& operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
      if (h_ != nullptr) ::CloseHandle(h_);
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

// One wait covers at most MAXIMUM_WAIT_OBJECTS handles, the wake event among
// them; children beyond that are looked at every kChildPollInterval.
constexpr std::size_t kChildrenPerWait = MAXIMUM_WAIT_OBJECTS - 1;

struct Child {
  DWORD pid = 0;
  ProcessHandle process;  // signalled once the child has ended; invalid when none could be had
  ChildEnded ended;
};

// A handle that is signalled when `pid` ends. The caller still holds its own
// handle from the start, so the number cannot have been given to another process.
HANDLE OpenChild(DWORD pid) { return ::OpenProcess(SYNCHRONIZE, FALSE, pid); }

// True when the child has ended. A child without a handle is opened again; one
// that no longer exists at all has ended.
bool Ended(Child& child) {
  if (!child.process.valid()) {
    HANDLE h = OpenChild(child.pid);
    if (h == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    child.process = ProcessHandle(h);
  }
  return ::WaitForSingleObject(child.process.get(), 0) == WAIT_OBJECT_0;
}

class ChildWatch {
 public:
  void Add(DWORD pid, ChildEnded ended) {
    Child child{pid, ProcessHandle(OpenChild(pid)), std::move(ended)};
    std::vector<ChildEnded> done;
    {
      std::lock_guard lock(mutex_);
      children_.push_back(std::move(child));
      if (!StartLocked()) done = CollectEndedLocked();
      if (wake_ != nullptr) ::SetEvent(wake_);
    }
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
    if (wake_ == nullptr) wake_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake_ == nullptr) return false;
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    started_ = true;
    return true;
  }

  // REQUIRES: mutex_ held. Removes the children that have ended and returns
  // their callbacks.
  std::vector<ChildEnded> CollectEndedLocked() {
    std::vector<ChildEnded> done;
    for (std::size_t i = 0; i < children_.size();) {
      if (Ended(children_[i])) {
        done.push_back(std::move(children_[i].ended));
        children_[i] = std::move(children_.back());
        children_.pop_back();
      } else {
        ++i;
      }
    }
    return done;
  }

  void Run() {
    NameCurrentThread("child watch");
    std::vector<HANDLE> handles;
    for (;;) {
      bool poll = false;
      handles.clear();
      {
        std::lock_guard lock(mutex_);
        handles.push_back(wake_);
        for (const Child& child : children_) {
          // Only this thread removes children, so their handles stay open while
          // it waits on them without the lock.
          if (child.process.valid() && handles.size() <= kChildrenPerWait) {
            handles.push_back(child.process.get());
          } else {
            poll = true;
          }
        }
      }
      const DWORD timeout = poll ? static_cast<DWORD>(kChildPollInterval.count()) : INFINITE;
      if (::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout) ==
          WAIT_FAILED) {
        // Cannot happen with valid handles; do not spin if it does.
        std::this_thread::sleep_for(kChildPollInterval);
      }
      std::vector<ChildEnded> done;
      {
        std::lock_guard lock(mutex_);
        done = CollectEndedLocked();
      }
      for (ChildEnded& ended : done) {
        if (ended) ended();
      }
    }
  }

  mutable std::mutex mutex_;
  std::vector<Child> children_;  // guarded by mutex_
  HANDLE wake_ = nullptr;        // an auto-reset event; guarded by mutex_ until made, never closed
  bool started_ = false;         // guarded by mutex_
};

ChildWatch& TheWatch() {
  // Never destroyed: its thread may be waiting when the process ends.
  static ChildWatch* watch = new ChildWatch;  // NOLINT(cppcoreguidelines-owning-memory): kept for the process's life
  return *watch;
}

}  // namespace

void WatchChild(int pid, ChildEnded ended) { TheWatch().Add(static_cast<DWORD>(pid), std::move(ended)); }

std::size_t WatchedChildren() { return TheWatch().size(); }

}  // namespace orvane::platform
