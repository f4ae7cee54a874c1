#pragma once
// The web view engine adapter: the small set of window and web view operations
// the host needs. The WebKitGTK implementation lives beside this header
// (webkit_engine_webkit.cpp); tests use a recording fake. Every method is called
// on the main thread.
//
// The ordered logic (which setting first, which handler next, when scripts are
// added) lives in host/webview_creation.cpp, not in the engines, so it is the same
// for every engine and tested once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/appearance.h"
#include "engine/window_facts.h"
#include "engine/webview_attributes.h"
#include "support/result.h"

namespace orvane::host {

using WindowId = std::uint64_t;
using ContextId = std::uint64_t;
using ViewId = std::uint64_t;

struct WindowIcon {
  int width = 0, height = 0;
  const std::uint8_t* rgba = nullptr;  // width * height * 4 bytes, rows top to bottom
};

struct WindowParams {
  std::string label;
  std::string title;
  double width = 0, height = 0;  // inner size, logical pixels
  std::optional<double> min_width, min_height, max_width, max_height;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool always_on_top = false, always_on_bottom = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool shadow = true;
  bool fullscreen = false, maximized = false;
  bool visible = true, focus = true;
  WindowIcon icon;
};

struct ContextOptions {
  std::optional<std::string> profile_folder;
  std::string engine_arguments;
  std::string language;
  std::optional<ProxyEndpoint> proxy;
};

struct ViewOptions {
  std::string label;
  bool private_mode = false;
  std::optional<app::Rgba> default_background;
  // The host takes over file drops on the view and reports them as drag
  // events (WindowEvent); the page itself receives no drag.
  bool drop_target = false;
  // Origins whose pages the engine's permission prompt may ask the user for;
  // permission requests of every other origin are denied.
  std::vector<std::string> permission_origins;
};

// Web view settings, applied in the order the creation sequence gives.
enum class Setting {
  kStatusBar,
  kDefaultContextMenus,
  kZoomControl,
  kDevTools,
  kScriptEnabled,
  kUserAgent,
  kBrowserAcceleratorKeys,
  kGeneralAutofill,
  kPinchZoom,
  kSwipeNavigation,
  kNonClientRegionSupport,
};

enum class Handler {
  kWindowCloseRequest,
  kDocumentTitleChanged,
  kPageLoad,
  kNavigationStarting,
  kNewWindowRequest,
  kDownloadStarting,
  // The page message channel: every document of every frame gets `window.ipc`,
  // a frozen object whose `postMessage` hands one string to the view's
  // command_message handler with the sending frame's URL as the engine knows
  // it; the reply goes back into that document only.
  kCommandMessage,
};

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
    kScaleChanged,    // scale_factor; width, height: the inner size
    kThemeChanged,    // theme: the desktop's new app theme
    kDragEnter,       // view; paths; x, y relative to the view
    kDragOver,        // view; x, y relative to the view
    kDragDrop,        // view; paths; x, y relative to the view
    kDragLeave,       // view
    kViewDestroyed,   // view: the web view is gone (its window may live on)
  };
  Kind kind = Kind::kResized;
  WindowId window = 0;  // the window concerned (for view events, the view's window)
  ViewId view = 0;      // view events only
  int width = 0, height = 0;
  int x = 0, y = 0;
  double scale_factor = 1.0;
  app::Theme theme = app::Theme::kLight;
  std::vector<std::string> paths;  // native absolute paths of the dragged files
};

// Receives every window event on the main thread. The answer matters only for
// kCloseRequested: true keeps the window open (someone else decides), false
// lets it close.
using WindowEventHook = std::function<bool(const WindowEvent& event)>;

// The texts of the dialog shown when the engine cannot be found.
struct MissingEngineDialog {
  std::string title;
  std::string content;  // may hold one <a href="...">...</a> link
  std::string link;
};

class EngineAdapter {
 public:
  virtual ~EngineAdapter() = default;

  virtual bool EngineAvailable() = 0;
  virtual void ShowMissingEngineDialog(const MissingEngineDialog& dialog) = 0;

  virtual Result<WindowId> CreateWindow(const WindowParams& window_params) = 0;
  // The user's app theme (dark or light) when the desktop tells it.
  virtual std::optional<app::Theme> SystemTheme() = 0;
  virtual void SetWindowTheme(WindowId window, app::Theme theme) = 0;

  virtual Result<ContextId> CreateContext(const ContextOptions& options) = 0;
  virtual Status RegisterScheme(ContextId context, const CustomScheme& scheme) = 0;
  virtual Result<ViewId> CreateView(WindowId window, ContextId context, const ViewOptions& options,
                                    const WebViewHandlers& handlers) = 0;
  virtual Status SetPreferredColorScheme(ViewId view, app::Theme theme) = 0;
  virtual Status SetBackground(ViewId view, app::Rgba color) = 0;
  // Bool settings use `enabled`; kUserAgent uses `text`.
  virtual Status ApplySetting(ViewId view, Setting setting, bool enabled, const std::string& text) = 0;
  virtual Status ConnectHandler(ViewId view, Handler handler) = 0;
  virtual Status AddDocumentStartScript(ViewId view, const std::string& script, bool main_frame_only) = 0;
  virtual Status Navigate(ViewId view, const std::string& url) = 0;
  virtual Status LoadHtml(ViewId view, const std::string& html) = 0;
  // Evaluates `script` in the main frame of the view; the result and any
  // exception are ignored. Fails only when the view does not exist.
  virtual Status EvaluateScript(ViewId view, const std::string& script) = 0;
  // Whether the view still exists (a page's window.close() destroys it).
  virtual bool HasView(ViewId view) const = 0;
  virtual void SetVisible(ViewId view, bool visible) = 0;
  virtual void Focus(ViewId view) = 0;

  // Window and web view events: sets the one receiver (null: none). Events
  // before a receiver is set are not reported.
  virtual void SetWindowEventHook(WindowEventHook hook) = 0;

  // How custom schemes appear to pages: WebKitGTK serves `<scheme>://localhost/`.
  virtual std::string SchemeOrigin(const std::string& scheme, bool https) const = 0;

  // ---- Window, web view, display and pointer queries and changes, for the
  // window, webview and app command families. Main thread. Geometry is in the
  // engine's logical pixels with the scale factor to device pixels
  // (window_facts.h). A window or view that no longer exists fails. ----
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
  // Lets the window follow the system's theme (title bar and the page's colour
  // scheme), now and whenever the system's theme changes.
  virtual Status ClearWindowTheme(WindowId window) = 0;
  virtual Status SetViewZoom(ViewId view, double zoom) = 0;
  virtual Status CloseView(ViewId view) = 0;
  virtual Status PrintView(ViewId view) = 0;
  virtual Status ClearBrowsingData(ViewId view) = 0;
  // ---- end of the command families' block ----
};

}  // namespace orvane::host
