#pragma once
// Runs a function on a short-lived thread with a given stack size and name, and
// waits for its result. Used to build the application context at start-up.

#include <cstddef>
#include <functional>
#include <string>

#include "support/result.h"

namespace orvane::platform {

inline constexpr char kContextThreadName[] = "generated bridge context creation";
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `body` on a new thread with `stack_size` bytes of stack. The thread's
// logical name is `name` (see CurrentThreadName); the OS gets it through
// NameCurrentThread (platform/thread_name.h). Fails only when the thread cannot be created.
Status RunOnThread(const std::string& name, std::size_t stack_size, const std::function<void()>& body);

// The logical name of the calling thread, when it was started by RunOnThread.
const std::string& CurrentThreadName();

}  // namespace orvane::platform
