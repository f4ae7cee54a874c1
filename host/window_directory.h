#pragma once
// What the window and webview command families see of the windows: the
// lookups they make among the windows and web views the window host created,
// and the engine's control of those windows and views. Nothing here makes a
// window or reaches the rest of the engine. Main thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/invoke.h"
#include "engine/engine_ids.h"
#include "engine/window_control.h"

namespace orvane::host {

class WindowDirectory {
 public:
  virtual ~WindowDirectory() = default;

  // The window called `label`, or nullopt when none was created under it.
  virtual std::optional<engine::WindowId> FindWindow(std::string_view label) const = 0;
  // Labels of the windows created, in label order.
  virtual std::vector<std::string> WindowLabels() const = 0;
  // The live web view called `label`: its window's label and its engine view.
  virtual std::optional<std::pair<bridge::WebviewInfo, engine::ViewId>> FindView(std::string_view label) const = 0;
  // Every live web view, in label order.
  virtual std::vector<bridge::WebviewInfo> Webviews() const = 0;
  // The queries and changes of windows and views once they exist.
  virtual engine::WindowControl& control() = 0;
};

}  // namespace orvane::host
