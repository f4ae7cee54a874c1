#pragma once
// An event loop stand-in for tests without a display: it is ready at once, runs
// posted tasks immediately on the calling thread, and ends when Run returns.

#include <functional>

#include "platform/event_loop.h"

namespace orvane::testing {

class InlineEventLoop : public platform::EventLoop {
 public:
  void Run(std::function<void()> on_ready) override { on_ready(); }
  void Quit() override {}
  bool Post(std::function<void()> task) override {
    task();
    return true;
  }
  bool OnMainThread() const override { return true; }
};

}  // namespace orvane::testing
