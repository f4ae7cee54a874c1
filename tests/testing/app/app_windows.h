#pragma once
// The application's windows against the recording engine: an inline event
// loop, the application of this build's context with the plugins a test gives,
// the recording engine and the window host over the two. Nothing is configured
// or created yet; a test does that as the program would.

#include <utility>
#include <vector>

#include "app/application.h"
#include "app/context.h"
#include "app/plugin.h"
#include "host/window_host.h"
#include "tests/testing/engine/fake_engine.h"
#include "tests/testing/platform/inline_event_loop.h"

namespace orvane::testing {

struct AppWindows {
  explicit AppWindows(std::vector<app::Plugin> plugins = {})
      : AppWindows(app::BuildAppContext().value(), std::move(plugins)) {}
  AppWindows(app::AppContext context, std::vector<app::Plugin> plugins)
      : app(std::move(context), std::move(plugins), loop, {}),
        windows(app::WindowHostPartsOf(app), {engine, engine, engine}) {}
  AppWindows(const AppWindows&) = delete;
  AppWindows& operator=(const AppWindows&) = delete;

  InlineEventLoop loop;
  app::Application app;
  FakeEngine engine;
  host::WindowHost windows;
};

}  // namespace orvane::testing
