#pragma once
// The Windows event loop (platform/event_loop.h): the main thread's message loop.

#include <memory>

#include "platform/event_loop.h"
#include "support/result.h"

namespace orvane::platform {

// Creates the message loop on the calling thread, which becomes the main
// thread: a single-threaded COM apartment with a message-only window that
// receives the posted tasks. Fails with Windows' text when the window cannot be made.
Result<std::unique_ptr<EventLoop>> CreateWin32EventLoop();

}  // namespace orvane::platform
