#pragma once
// The WebKitGTK engine's own state and class, shared by the files that
// implement it by concern: windows, contexts and views (engine_adapter_webkit.cpp),
// view handlers and page messages (view_handlers_webkit.cpp), custom
// schemes (scheme_serving_webkit.cpp), window and view control
// (window_control_webkit.cpp), window events and the desktop theme
// (window_events_webkit.cpp), file drops (file_drops_webkit.cpp) and
// the windows as GTK widgets for desktop code (window_widgets_webkit.cpp).
// Included by those files only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/webkit/engine_adapter.h"
#include "engine/webkit/window_layout_gtk.h"
#include "engine/webkit/window_widgets_gtk.h"

namespace orvane::engine::webkit {

// Holds one GObject reference.
template <class T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* p) : p_(p) {}  // adopts
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  GRef(GRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~GRef() {
    if (p_) g_object_unref(p_);
  }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

struct ViewState;

struct WindowState {
  GtkWidget* window = nullptr;
  std::string label;
  WindowLayout layout;
};

struct ViewState {
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebViewHandlers handlers;
  std::string label;
  bool context_menus = true;
};

struct SchemeState {
  CustomScheme scheme;
};

// Runs `job` on the main thread: at once when called there, otherwise when the
// main loop next turns.
void OnMainThread(std::function<void()> job);

// A file drag over a web view whose drops the host takes over. GTK reports
// leave before drop, so a leave is held back until the main loop is idle and
// dropped if the drop follows.
struct DropState {
  class WebKitEngine* engine = nullptr;
  WindowId window = 0;
  ViewId view = 0;
  GtkWidget* widget = nullptr;
  GdkDragContext* drag = nullptr;  // the drag in progress, referenced
  std::vector<std::string> paths;
  bool have_paths = false;  // the drag's file list has arrived
  bool refused = false;     // the drag carries no file
  bool entered = false;     // drag-enter was reported
  bool drop_pending = false;
  int x = 0, y = 0;  // logical, relative to the view
  guint leave_source = 0;

  ~DropState() { Reset(); }
  void Reset() {
    if (leave_source) g_source_remove(leave_source);
    leave_source = 0;
    if (drag) g_object_unref(drag);
    drag = nullptr;
    paths.clear();
    have_paths = refused = entered = drop_pending = false;
  }
};

// Last size and position reported for a window, in physical pixels.
struct WindowTrack {
  int width = -1, height = -1;
  int x = INT_MIN, y = INT_MIN;
};

class WebKitEngine final : public EngineAdapter, public WindowWidgets {
 public:
  explicit WebKitEngine(EngineHooks hooks);
  ~WebKitEngine() override;

  // Making windows, contexts and views (engine_adapter_webkit.cpp; the view
  // handlers in view_handlers_webkit.cpp).
  bool EngineAvailable() override;
  void ShowMissingEngineDialog(const MissingEngineDialog& d) override;
  Result<WindowId> CreateWindow(const WindowParams& s) override;
  Result<ContextId> CreateContext(const ContextOptions& o) override;
  Result<ViewId> CreateView(WindowId window_id, ContextId context_id, const ViewOptions& o,
                            const WebViewHandlers& handlers) override;
  Status SetPreferredColorScheme(ViewId, config::Theme theme) override;
  Status ApplySetting(ViewId id, Setting setting, bool enabled, const std::string& text) override;
  Status ConnectHandler(ViewId id, Handler handler) override;
  Status AddDocumentStartScript(ViewId id, const std::string& script, bool main_frame_only) override;
  Status Navigate(ViewId id, const std::string& url) override;
  Status LoadHtml(ViewId id, const std::string& html) override;
  Status EvaluateScript(ViewId id, const std::string& script) override;

  // Custom schemes (scheme_serving_webkit.cpp).
  Status RegisterScheme(ContextId context_id, const CustomScheme& scheme) override;
  std::string SchemeOrigin(const std::string& scheme, bool) const override;

  // Window and view control (window_control_webkit.cpp; the GTK work is
  // in window_queries_gtk.cpp) and window events (window_events_webkit.cpp).
  void SetWindowEventHook(WindowEventHook hook) override;
  std::optional<config::Theme> SystemTheme() override;
  void SetWindowTheme(WindowId id, config::Theme theme) override;
  Status ClearWindowTheme(WindowId id) override;
  Result<WindowFacts> QueryWindow(WindowId id) override;
  Result<std::pair<LogicalRect, double>> ViewBounds(ViewId id) override;
  std::vector<MonitorFacts> Monitors() override;
  std::optional<MonitorFacts> PrimaryMonitor() override;
  std::optional<MonitorFacts> MonitorOfWindow(WindowId id) override;
  std::optional<PointerFacts> Pointer() override;
  Status RunWindowAction(WindowId id, WindowAction action) override;
  Status SetWindowFlag(WindowId id, WindowFlag flag, bool value) override;
  Status SetWindowTitle(WindowId id, const std::string& title) override;
  Status SetWindowGeometry(WindowId id, WindowGeometry which, std::optional<LogicalRect> value) override;
  bool HasView(ViewId id) const override;
  Status SetBackground(ViewId id, config::Rgba color) override;
  void SetVisible(ViewId id, bool visible) override;
  void Focus(ViewId id) override;
  Status SetViewZoom(ViewId id, double zoom) override;
  Status CloseView(ViewId id) override;
  Status PrintView(ViewId id) override;
  Status ClearBrowsingData(ViewId id) override;

  // The windows as GTK widgets (window_widgets_webkit.cpp).
  std::vector<std::string> WindowLabels() const override;
  std::optional<WindowParts> FindWindow(const std::string& label) const override;
  void SetMenuBar(const std::string& label, GtkWidget* bar) override;

 private:
  GtkWidget* Window(WindowId id);
  ViewState* View(ViewId id);
  static void SetColor(WebKitWebView* view, config::Rgba c);
  // A request for a new browsing context: reported to the supplied handler,
  // if any; no window is ever provided, so nothing opens.
  static void OnNewWindowRequest(ViewState& st, const char* uri);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer s);
  // A page message from the web process extension. The reply is sent once,
  // on the main thread; a message never answered is released there too, and
  // the extension then drops it.
  static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer s);
  void OnSchemeRequest(SchemeState* state, WebKitURISchemeRequest* request);
  void OnWindowDestroyed(GtkWidget* window);
  void OnViewDestroyed(GtkWidget* view);
  bool Raise(const WindowEvent& event);
  std::optional<WindowId> WindowIdOf(GtkWidget* window) const;
  void WatchWindow(WindowId id, GtkWidget* window);
  bool OnWindowSignal(GtkWidget* window, WindowEvent::Kind kind);
  // Reports a new inner size (after GTK took the allocation) or a new
  // position (the window's frame on the screen), each only when it changed.
  void OnGeometry(GtkWidget* window);
  // The desktop's app theme: reported to every window when it changes.
  void WatchTheme();
  void OnThemeSetting();
  // The desktop's interface settings when they carry a colour scheme, else null.
  // Made once: each settings object subscribes to the store's change notices
  // (with dconf, over the session bus) when it is made.
  GSettings* DesktopSettings();
  // Takes over file drops on a web view: WebKit's own drop handlers on the
  // widget are blocked, and drags that carry a file list become drag events.
  void WatchDrops(WindowId window, ViewId view, GtkWidget* widget);
  WindowEvent DragEvent(const DropState& st, WindowEvent::Kind kind) const;
  void OnDragMotion(DropState& st, GdkDragContext* drag, int x, int y, guint time);
  void OnDragData(DropState& st, GdkDragContext* drag, GtkSelectionData* data, guint time);
  void OnDragDrop(DropState& st, GdkDragContext* drag, int x, int y, guint time);
  void FinishDrop(DropState& st, guint time);
  void OnDragLeft(DropState& st);

  EngineHooks hooks_;
  std::uint64_t next_id_ = 1;
  std::map<WindowId, WindowState> windows_;
  std::map<ContextId, GRef<WebKitWebContext>> contexts_;
  std::map<ViewId, std::unique_ptr<ViewState>> views_;
  std::map<std::string, std::unique_ptr<SchemeState>> schemes_;
  std::string web_extension_dir_;
  // Window and web view events.
  WindowEventHook window_events_;
  std::map<WindowId, WindowTrack> window_tracks_;
  std::map<ViewId, std::unique_ptr<DropState>> drops_;
  bool theme_watched_ = false;
  config::Theme last_theme_ = config::Theme::kLight;
  // Looked up once: nullopt until then, a null GRef when the desktop has none.
  std::optional<GRef<GSettings>> desktop_settings_;
};

}  // namespace orvane::engine::webkit
