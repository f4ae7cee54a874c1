#pragma once
// Windows and web views once they exist: their events, the queries and changes
// the window, webview and app command families make, the displays and the
// pointer, the app theme. Main thread. Geometry is in the engine's logical
// pixels with the scale factor to device pixels (window_facts.h). A window or
// view that no longer exists fails.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/appearance.h"
#include "engine/engine_ids.h"
#include "engine/window_facts.h"
#include "support/result.h"

namespace orvane::engine {

// --- Window and web view events (the built-in page events) ---
// What happened to a window or a web view, as the engine reports it. Sizes
// and positions are physical pixels (logical pixels times the scale factor).
struct WindowEvent {
  enum class Kind {
    kResized,         // width, height: the new inner size
    kMoved,           // x, y: the new outer position on the screen
    kCloseRequested,  // the user asked to close the window
    kDestroyed,       // the window is being destroyed
    kFocused,
    kBlurred,
    kScaleChanged,   // scale_factor; width, height: the inner size
    kThemeChanged,   // theme: the desktop's new app theme
    kDragEnter,      // view; paths; x, y relative to the view
    kDragOver,       // view; x, y relative to the view
    kDragDrop,       // view; paths; x, y relative to the view
    kDragLeave,      // view
    kViewDestroyed,  // view: the web view is gone (its window may live on)
  };
  Kind kind = Kind::kResized;
  WindowId window = 0;  // the window concerned (for view events, the view's window)
  ViewId view = 0;      // view events only
  int width = 0, height = 0;
  int x = 0, y = 0;
  double scale_factor = 1.0;
  config::Theme theme = config::Theme::kLight;
  std::vector<std::string> paths;  // native absolute paths of the dragged files
};

// Receives every window event on the main thread. The answer matters only for
// kCloseRequested: true keeps the window open (someone else decides), false
// lets it close.
using WindowEventHook = std::function<bool(const WindowEvent& event)>;

class WindowControl {
 public:
  virtual ~WindowControl() = default;

  // Window and web view events: sets the one receiver (null: none). Events
  // before a receiver is set are not reported.
  virtual void SetWindowEventHook(WindowEventHook hook) = 0;

  // The user's app theme (dark or light) when the desktop tells it.
  virtual std::optional<config::Theme> SystemTheme() = 0;
  virtual void SetWindowTheme(WindowId window, config::Theme theme) = 0;
  // Lets the window follow the system's theme (title bar and the page's colour
  // scheme), now and whenever the system's theme changes.
  virtual Status ClearWindowTheme(WindowId window) = 0;

  virtual Result<WindowFacts> QueryWindow(WindowId window) = 0;
  // The view's rectangle relative to its window's client area, and its scale factor.
  virtual Result<std::pair<LogicalRect, double>> ViewBounds(ViewId view) = 0;
  // Every display, in the order the system enumerates them.
  virtual std::vector<MonitorFacts> Monitors() = 0;
  virtual std::optional<MonitorFacts> PrimaryMonitor() = 0;
  // The display that holds most of the window.
  virtual std::optional<MonitorFacts> MonitorOfWindow(WindowId window) = 0;
  virtual std::optional<PointerFacts> Pointer() = 0;
  virtual Status RunWindowAction(WindowId window, WindowAction action) = 0;
  virtual Status SetWindowFlag(WindowId window, WindowFlag flag, bool value) = 0;
  virtual Status SetWindowTitle(WindowId window, const std::string& title) = 0;
  // kSize, kMinSize, kMaxSize use width and height, kPosition x and y; nullopt
  // lifts a minimum or maximum.
  virtual Status SetWindowGeometry(WindowId window, WindowGeometry which, std::optional<LogicalRect> value) = 0;

  // Whether the view still exists (a page's window.close() destroys it).
  virtual bool HasView(ViewId view) const = 0;
  virtual Status SetBackground(ViewId view, config::Rgba color) = 0;
  virtual void SetVisible(ViewId view, bool visible) = 0;
  virtual void Focus(ViewId view) = 0;
  virtual Status SetViewZoom(ViewId view, double zoom) = 0;
  virtual Status CloseView(ViewId view) = 0;
  virtual Status PrintView(ViewId view) = 0;
  virtual Status ClearBrowsingData(ViewId view) = 0;
};

}  // namespace orvane::engine
