#pragma once
// What the engine reports about a window, a web view, the displays and the
// pointer, and the changes it can make to a window, in the engine's own units:
// geometry is in logical pixels with the scale factor that turns it into device
// pixels (GTK's application pixels; a Windows engine would divide by its DPI
// scale). The window family turns these into the physical values pages see.

#include <cstdint>
#include <optional>
#include <string>

#include "config/appearance.h"

namespace orvane::engine {

struct LogicalRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct WindowFacts {
  double scale_factor = 1;
  LogicalRect inner;  // the client area, in screen coordinates
  LogicalRect outer;  // the whole window, frame included
  std::string title;
  bool fullscreen = false, minimized = false, maximized = false, focused = false;
  bool decorated = true, resizable = true, maximizable = true, minimizable = true, closable = true;
  bool visible = true, enabled = true, always_on_top = false;
  std::optional<config::Theme> theme;  // the theme set for the window, if any
};

struct MonitorFacts {
  std::optional<std::string> name;
  LogicalRect geometry;   // the whole display
  LogicalRect work_area;  // the display minus panels and docks
  double scale_factor = 1;
};

struct PointerFacts {
  double x = 0, y = 0;  // screen coordinates, logical pixels
  double scale_factor = 1;
};

// Window changes without a value.
enum class WindowAction {
  kShow,
  kHide,
  kCenter,
  kMaximize,
  kUnmaximize,
  kMinimize,
  kUnminimize,
  kFocus,
  kClose,    // as the close button: the close request runs
  kDestroy,  // at once, without a close request
  kStartDragging,
};

// Window properties that take a boolean.
enum class WindowFlag {
  kResizable,
  kMaximizable,
  kMinimizable,
  kClosable,
  kEnabled,
  kDecorations,
  kAlwaysOnTop,
  kAlwaysOnBottom,
  kFullscreen,
  kFocusable,
  kSkipTaskbar,
  kCursorVisible,
  kVisibleOnAllWorkspaces,
  kUrgent,  // asks for the user's attention
};

// Window geometry a value sets, in logical pixels.
enum class WindowGeometry { kSize, kMinSize, kMaxSize, kPosition };

}  // namespace orvane::engine
