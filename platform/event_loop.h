#pragma once
// The main thread's event loop (GTK on Linux). Owns nothing but the loop itself;
// windows are created through the engine adapter.

#include <functional>
#include <memory>
#include <thread>

#include "support/result.h"

namespace orvane::platform {

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Runs the loop on the calling (main) thread until Quit; `on_ready` runs once
  // on the loop's first iteration.
  virtual void Run(std::function<void()> on_ready) = 0;
  // Ends Run. Thread-safe.
  virtual void Quit() = 0;
  // Runs `task` on the main thread soon. Thread-safe. Returns false when the
  // loop has already ended (the task is then dropped).
  virtual bool Post(std::function<void()> task) = 0;
  virtual bool OnMainThread() const = 0;
};

// Creates the GTK event loop on the calling thread. Fails when the display cannot
// be opened (the text says why).
Result<std::unique_ptr<EventLoop>> CreateGtkEventLoop();

}  // namespace orvane::platform
