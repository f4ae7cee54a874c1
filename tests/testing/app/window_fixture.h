/*
 * Builds the base application and host first, then the two command families over them, and creates
 * the configured windows last, so a test starts with `main` open. `Window` and `Webview` invoke a
 * command on a family directly and return its answer.
 */
#pragma once
// The program's windows against the recording engine: the application with its
// configured main window, the window host, and the three window families.

#include <string>

#include <nlohmann/json.hpp>

#include "families/window/webview_family.h"
#include "families/window/window_family.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/bridge/family_call.h"

namespace orvane::testing {

class WindowFixture : public AppWindows {
 public:
  WindowFixture() {
    if (!windows.CreateConfiguredWindows().ok()) throw std::runtime_error("the main window was not created");
    main_window = *windows.FindWindow("main");
  }

  // Throws std::out_of_range once the main window's facts are gone, as after a destroy action.
  engine::WindowFacts& facts() { return engine.window_facts.at(main_window); }

  // `webview` changes only the calling web view; the window label stays `main`.
  Answer Window(const std::string& command, nlohmann::json args = nlohmann::json::object(),
                const std::string& webview = "main") {
    return Call(window_family, command, std::move(args), webview, "main");
  }
  Answer Webview(const std::string& command, nlohmann::json args = nlohmann::json::object(),
                 const std::string& webview = "main") {
    return Call(webview_family, command, std::move(args), webview, "main");
  }

  bridge::CommandModule window_family = families::WindowFamily(windows, loop);
  bridge::CommandModule webview_family = families::WebviewFamily(windows, loop);
  engine::WindowId main_window = 0;
};

}  // namespace orvane::testing
