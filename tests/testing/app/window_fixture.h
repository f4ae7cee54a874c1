#pragma once
// The program's windows against the recording engine: the application with its
// configured main window, the window host, and the three window families.

#include <string>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/context.h"
#include "families/window/webview_family.h"
#include "families/window/window_family.h"
#include "host/window_host.h"
#include "tests/testing/engine/fake_engine.h"
#include "tests/testing/bridge/family_call.h"
#include "tests/testing/platform/inline_event_loop.h"

namespace orvane::testing {

class WindowFixture {
 public:
  WindowFixture() {
    if (!windows.CreateConfiguredWindows().ok()) throw std::runtime_error("the main window was not created");
    main_window = *windows.FindWindow("main");
  }

  engine::WindowFacts& facts() { return engine.window_facts.at(main_window); }

  Answer Window(const std::string& command, nlohmann::json args = nlohmann::json::object(),
                const std::string& webview = "main") {
    return Call(window_family, command, std::move(args), webview, "main");
  }
  Answer Webview(const std::string& command, nlohmann::json args = nlohmann::json::object(),
                 const std::string& webview = "main") {
    return Call(webview_family, command, std::move(args), webview, "main");
  }

  orvane::testing::InlineEventLoop loop;
  app::Application app{app::BuildAppContext().value(), {}, loop, {}};
  orvane::testing::FakeEngine engine;
  host::WindowHost windows{app::WindowHostPartsOf(app), engine};
  bridge::CommandModule window_family = families::WindowFamily(windows, loop);
  bridge::CommandModule webview_family = families::WebviewFamily(windows, loop);
  engine::WindowId main_window = 0;
};

}  // namespace orvane::testing
