#pragma once
// The one watch over the programs this process starts and does not wait for
// (link openers, file openers, the installer): each child handed to it is
// reaped as soon as it ends, so none lingers as a zombie, and whoever started it
// learns that it ended.
//
// However many children are watched, they cost one thread (started at the
// first child, named "child watch", kept for the life of the process) and one
// descriptor each (a process descriptor, pidfd). A child whose descriptor
// cannot be had (the process is out of descriptors) is looked at every
// kChildPollInterval instead. The watch waits only for the children it was
// given: the engine's own child processes are the engine's to reap.
//
// The watch is process-wide by nature (children belong to the process, and the
// kernel keeps one list of them); it is never destroyed, so a process that ends
// does not wait for it.

#include <chrono>
#include <cstddef>
#include <functional>

namespace orvane::platform {

// Called on the watch's thread once the child has ended and been reaped. It
// must be short and must not throw: every other child waits while it runs.
using ChildEnded = std::function<void()>;

// How often a child without a process descriptor is looked at.
inline constexpr std::chrono::milliseconds kChildPollInterval{200};

// Hands over `pid`, a child of this process that nobody has waited for: it is
// reaped when it ends and then `ended` runs (when given). Thread-safe. When the
// watch's thread cannot be started, the child is looked at again at every later
// call (and reaped by the system when this process ends).
void WatchChild(int pid, ChildEnded ended = {});

// Children handed over and not yet reaped. Thread-safe.
std::size_t WatchedChildren();

}  // namespace orvane::platform
