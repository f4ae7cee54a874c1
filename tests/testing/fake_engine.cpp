/*
 * Plays the engine for host code without opening a window: each method logs its call, updates a
 * small in-memory model, or answers from fields a test can set. Calls that return a status pass
 * through `Record`, with the exception of `EvaluateScript`, so naming one in `fail_on` makes it
 * fail. Facts stored by `CreateWindow` are what the window setters edit and `QueryWindow` returns.
 * `ViewBounds` reaches the same facts through the window that `CreateView` noted for the view. One
 * counter, `next_`, numbers windows, contexts and views alike.
 */
#include "tests/testing/fake_engine.h"

#include <algorithm>

namespace orvane::testing {
namespace {

// These names end up in `calls`, so a changed string changes the logged line. Leaving out a
// default case lets compiler switch warnings report an enumerator that has no name yet.
const char* SettingName(host::Setting s) {
  switch (s) {
    case host::Setting::kStatusBar: return "StatusBar";
    case host::Setting::kDefaultContextMenus: return "DefaultContextMenus";
    case host::Setting::kZoomControl: return "ZoomControl";
    case host::Setting::kDevTools: return "DevTools";
    case host::Setting::kScriptEnabled: return "ScriptEnabled";
    case host::Setting::kUserAgent: return "UserAgent";
    case host::Setting::kBrowserAcceleratorKeys: return "BrowserAcceleratorKeys";
    case host::Setting::kGeneralAutofill: return "GeneralAutofill";
    case host::Setting::kPinchZoom: return "PinchZoom";
    case host::Setting::kSwipeNavigation: return "SwipeNavigation";
    case host::Setting::kNonClientRegionSupport: return "NonClientRegionSupport";
  }
  // Reached for a value outside the cases above, so the caller still has a string to build its
  // line from.
  return "?";
}

const char* HandlerName(host::Handler h) {
  switch (h) {
    case host::Handler::kWindowCloseRequest: return "WindowCloseRequest";
    case host::Handler::kDocumentTitleChanged: return "DocumentTitleChanged";
    case host::Handler::kPageLoad: return "PageLoad";
    case host::Handler::kNavigationStarting: return "NavigationStarting";
    case host::Handler::kNewWindowRequest: return "NewWindowRequest";
    case host::Handler::kDownloadStarting: return "DownloadStarting";
    case host::Handler::kCommandMessage: return "CommandMessage";
  }
  return "?";
}

// Has two outcomes only: whatever is not `kDark` reads `light`.
const char* ThemeName(app::Theme t) { return t == app::Theme::kDark ? "dark" : "light"; }

// A new window as the fake shows it: at 100, 50 with a 1-pixel frame and a
// 30-pixel title bar around the requested inner size, at scale 1.
host::WindowFacts FactsOf(const host::WindowParams& s) {
  host::WindowFacts f;
  f.title = s.title;
  f.inner = host::LogicalRect{101, 81, s.width, s.height};
  // Adds the frame on both sides and the title bar on top: 640x480 requested gives 642 wide and
  // 480 + 30 + 2 = 512 high. The inner rectangle starts 1 right of and 31 below the outer corner.
  f.outer = host::LogicalRect{100, 50, s.width + 2, s.height + 32};
  f.resizable = s.resizable;
  f.maximizable = s.maximizable;
  f.minimizable = s.minimizable;
  f.closable = s.closable;
  f.decorated = s.decorations;
  f.always_on_top = s.always_on_top;
  f.visible = s.visible;
  f.fullscreen = s.fullscreen;
  f.maximized = s.maximized;
  return f;
}

const char* ActionName(host::WindowAction a) {
  switch (a) {
    case host::WindowAction::kShow: return "Show";
    case host::WindowAction::kHide: return "Hide";
    case host::WindowAction::kCenter: return "Center";
    case host::WindowAction::kMaximize: return "Maximize";
    case host::WindowAction::kUnmaximize: return "Unmaximize";
    case host::WindowAction::kMinimize: return "Minimize";
    case host::WindowAction::kUnminimize: return "Unminimize";
    case host::WindowAction::kFocus: return "Focus";
    case host::WindowAction::kClose: return "Close";
    case host::WindowAction::kDestroy: return "Destroy";
    case host::WindowAction::kStartDragging: return "StartDragging";
  }
  return "?";
}

const char* FlagName(host::WindowFlag f) {
  switch (f) {
    case host::WindowFlag::kResizable: return "Resizable";
    case host::WindowFlag::kMaximizable: return "Maximizable";
    case host::WindowFlag::kMinimizable: return "Minimizable";
    case host::WindowFlag::kClosable: return "Closable";
    case host::WindowFlag::kEnabled: return "Enabled";
    case host::WindowFlag::kDecorations: return "Decorations";
    case host::WindowFlag::kAlwaysOnTop: return "AlwaysOnTop";
    case host::WindowFlag::kAlwaysOnBottom: return "AlwaysOnBottom";
    case host::WindowFlag::kFullscreen: return "Fullscreen";
    case host::WindowFlag::kFocusable: return "Focusable";
    case host::WindowFlag::kSkipTaskbar: return "SkipTaskbar";
    case host::WindowFlag::kCursorVisible: return "CursorVisible";
    case host::WindowFlag::kVisibleOnAllWorkspaces: return "VisibleOnAllWorkspaces";
    case host::WindowFlag::kUrgent: return "Urgent";
  }
  return "?";
}

const char* GeometryName(host::WindowGeometry g) {
  switch (g) {
    case host::WindowGeometry::kSize: return "Size";
    case host::WindowGeometry::kMinSize: return "MinSize";
    case host::WindowGeometry::kMaxSize: return "MaxSize";
    case host::WindowGeometry::kPosition: return "Position";
  }
  return "?";
}

}  // namespace

Status FakeEngine::Record(const std::string& name, const std::string& detail) {
  calls.push_back(detail.empty() ? name : name + " " + detail);
  // Matches the name alone, so a failure cannot be limited to one window, setting or URL; it hits
  // each call of that name while `fail_on` is set.
  if (name == fail_on) return Error("engine said no");
  return Ok();
}

bool FakeEngine::EngineAvailable() { return available; }

void FakeEngine::ShowMissingEngineDialog(const host::MissingEngineDialog& dialog) {
  calls.push_back("ShowMissingEngineDialog");
  dialogs.push_back(dialog);
}

Result<host::WindowId> FakeEngine::CreateWindow(const host::WindowParams& s) {
  // Comes before any change of state, so a failed creation leaves `windows`, `window_facts` and
  // `next_` untouched. The casts drop fractions from the logged size, while the facts keep the
  // requested values.
  ORVANE_RETURN_IF_ERROR(Record("CreateWindow", s.title + " " + std::to_string(int(s.width)) + "x" +
                                                     std::to_string(int(s.height))));
  windows.push_back(next_);
  window_facts[next_] = FactsOf(s);
  // Increments only after both entries above have used the value, so the returned id finds its
  // facts.
  return next_++;
}

std::optional<app::Theme> FakeEngine::SystemTheme() { return system_theme; }

void FakeEngine::SetWindowTheme(host::WindowId window, app::Theme theme) {
  // Written straight to `calls`, because a void method could not pass on an error from `Record`.
  calls.push_back(std::string("SetWindowTheme ") + ThemeName(theme));
  if (auto it = window_facts.find(window); it != window_facts.end()) it->second.theme = theme;
}

Result<host::ContextId> FakeEngine::CreateContext(const host::ContextOptions& o) {
  // Recorded ahead of the possible failure, so `contexts` counts attempts and not just successes.
  contexts.push_back(o);
  ORVANE_RETURN_IF_ERROR(Record("CreateContext", o.profile_folder.value_or("<none>")));
  return next_++;
}

Status FakeEngine::RegisterScheme(host::ContextId, const host::CustomScheme& scheme) {
  // Added even when `Record` then reports an error, so an entry here does not prove that the
  // registration succeeded.
  schemes.push_back(scheme);
  return Record("RegisterScheme", scheme.name);
}

Result<host::ViewId> FakeEngine::CreateView(host::WindowId window, host::ContextId, const host::ViewOptions& o,
                                            const host::WebViewHandlers& h) {
  // These two lists grow with each attempt, but the view gets an id and enters `views` only if
  // `Record` succeeds. Match entries by position only when no creation has failed.
  handlers.push_back(h);
  view_options.push_back(o);
  ORVANE_RETURN_IF_ERROR(Record("CreateView", o.label + (o.private_mode ? " private" : "")));
  // `ViewBounds` needs this link to find the window's size. The window id is not checked here, so
  // a wrong one first shows there as `unknown window`.
  view_windows[next_] = window;
  views.push_back(next_);
  return next_++;
}

Status FakeEngine::SetPreferredColorScheme(host::ViewId, app::Theme theme) {
  return Record("SetPreferredColorScheme", ThemeName(theme));
}

Status FakeEngine::SetBackground(host::ViewId, app::Rgba c) {
  return Record("SetBackground", std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                                     std::to_string(c.a));
}

Status FakeEngine::ApplySetting(host::ViewId, host::Setting setting, bool enabled, const std::string& text) {
  // Only the user agent is described by `text`; for the rest `enabled` decides, so zoom control
  // switched off logs `ApplySetting ZoomControl=off`.
  return Record("ApplySetting", std::string(SettingName(setting)) + "=" +
                                    (setting == host::Setting::kUserAgent ? text : (enabled ? "on" : "off")));
}

Status FakeEngine::ConnectHandler(host::ViewId, host::Handler handler) {
  return Record("ConnectHandler", HandlerName(handler));
}

Status FakeEngine::AddDocumentStartScript(host::ViewId, const std::string& script, bool main_frame_only) {
  // The suffix keeps the frame scope visible in the log, where two calls with the same script
  // would otherwise look alike.
  return Record("AddDocumentStartScript", script + (main_frame_only ? " (main frame)" : " (all frames)"));
}

Status FakeEngine::Navigate(host::ViewId, const std::string& url) { return Record("Navigate", url); }
Status FakeEngine::LoadHtml(host::ViewId, const std::string& html) { return Record("LoadHtml", html); }
Status FakeEngine::EvaluateScript(host::ViewId view, const std::string& script) {
  // A closed view is refused, since `CloseView` takes it out of `views`. Accepted scripts go to
  // `evaluated` with their view, and `calls` gets no line.
  if (!HasView(view)) return Error("unknown web view");
  evaluated.emplace_back(view, script);
  return Ok();
}

bool FakeEngine::HasView(host::ViewId view) const {
  return std::find(views.begin(), views.end(), view) != views.end();
}

void FakeEngine::SetVisible(host::ViewId, bool visible) { calls.push_back(visible ? "SetVisible on" : "SetVisible off"); }
void FakeEngine::Focus(host::ViewId) { calls.push_back("Focus"); }

bool FakeEngine::RaiseWindowEvent(const host::WindowEvent& event) {
  // Tests the hook before calling it, so an event raised with no receiver yields false.
  return window_event_hook && window_event_hook(event);
}

std::string FakeEngine::SchemeOrigin(const std::string& scheme, bool) const { return scheme + "://localhost"; }

// ---- Window, display and pointer state for the command families. ----

Result<host::WindowFacts> FakeEngine::QueryWindow(host::WindowId window) {
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  return it->second;
}

Result<std::pair<host::LogicalRect, double>> FakeEngine::ViewBounds(host::ViewId view) {
  if (!HasView(view)) return Error("unknown web view");
  // Checked after the view's existence and before any bounds, so a test can force this error only
  // for a view that is open.
  if (bounds_error) return Error(*bounds_error);
  // A rectangle set by the test wins over the window's size, and the window is then not looked up
  // at all.
  if (auto it = view_bounds.find(view); it != view_bounds.end()) return it->second;
  auto facts = QueryWindow(view_windows[view]);
  if (!facts.ok()) return facts.error();
  // Reads the current inner size, so a test that edits `window_facts` sees the view follow. The
  // origin is 0, 0 because the view covers the inner area from its own corner.
  return std::pair{host::LogicalRect{0, 0, facts->inner.width, facts->inner.height}, facts->scale_factor};
}

std::optional<host::MonitorFacts> FakeEngine::PrimaryMonitor() {
  // Guards the indexing below: an unset index, or one equal to or above the number of monitors,
  // means no primary monitor.
  if (!primary_monitor || *primary_monitor >= monitors.size()) return std::nullopt;
  return monitors[*primary_monitor];
}

std::optional<host::MonitorFacts> FakeEngine::MonitorOfWindow(host::WindowId) {
  // The window id is ignored, so windows cannot be placed on different monitors; `window_monitor`
  // speaks for them all.
  if (!window_monitor || *window_monitor >= monitors.size()) return std::nullopt;
  return monitors[*window_monitor];
}

Status FakeEngine::RunWindowAction(host::WindowId window, host::WindowAction action) {
  ORVANE_RETURN_IF_ERROR(Record("RunWindowAction", ActionName(action)));
  // The lookup follows the logging, so an unknown window produces both a line and an error.
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  if (action == host::WindowAction::kMaximize) it->second.maximized = true;
  if (action == host::WindowAction::kUnmaximize) it->second.maximized = false;
  // Kept after the other uses of `it`, which is invalid once erased. From here on `QueryWindow`
  // fails for this window, and so does `ViewBounds` for its views unless the test set their
  // bounds.
  if (action == host::WindowAction::kDestroy) window_facts.erase(it);
  return Ok();
}

Status FakeEngine::SetWindowFlag(host::WindowId window, host::WindowFlag flag, bool value) {
  ORVANE_RETURN_IF_ERROR(Record("SetWindowFlag", std::string(FlagName(flag)) + "=" + (value ? "on" : "off")));
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  // The remaining flags are logged without touching the facts, so check them in `calls` and not
  // through `QueryWindow`.
  if (flag == host::WindowFlag::kResizable) it->second.resizable = value;
  return Ok();
}

Status FakeEngine::SetWindowTitle(host::WindowId window, const std::string& title) {
  ORVANE_RETURN_IF_ERROR(Record("SetWindowTitle", title));
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  it->second.title = title;
  return Ok();
}

Status FakeEngine::SetWindowGeometry(host::WindowId, host::WindowGeometry which,
                                     std::optional<host::LogicalRect> value) {
  std::string detail = GeometryName(which);
  // No value is logged as `none`, for example `SetWindowGeometry MaxSize none`. Otherwise a
  // position uses only x and y, and the size kinds only width and height. The stored facts keep
  // their old geometry in all cases.
  if (!value) {
    detail += " none";
  } else if (which == host::WindowGeometry::kPosition) {
    detail += " " + std::to_string(value->x) + "," + std::to_string(value->y);
  } else {
    detail += " " + std::to_string(value->width) + "x" + std::to_string(value->height);
  }
  return Record("SetWindowGeometry", detail);
}

Status FakeEngine::ClearWindowTheme(host::WindowId window) {
  ORVANE_RETURN_IF_ERROR(Record("ClearWindowTheme", ""));
  // Resetting leaves the theme unset, which differs from storing light or dark. A missing window
  // is not an error here.
  if (auto it = window_facts.find(window); it != window_facts.end()) it->second.theme.reset();
  return Ok();
}

// The factor is logged with the six decimals of std::to_string: 2.0 becomes `2.000000`.
Status FakeEngine::SetViewZoom(host::ViewId, double zoom) { return Record("SetViewZoom", std::to_string(zoom)); }

Status FakeEngine::CloseView(host::ViewId view) {
  ORVANE_RETURN_IF_ERROR(Record("CloseView", ""));
  // std::remove moves the ids to keep to the front and erase drops the rest, so closing a view
  // twice is harmless to the list. The second call still logs and returns `Ok`.
  views.erase(std::remove(views.begin(), views.end(), view), views.end());
  return Ok();
}

Status FakeEngine::PrintView(host::ViewId) { return Record("PrintView", ""); }
Status FakeEngine::ClearBrowsingData(host::ViewId) { return Record("ClearBrowsingData", ""); }

}  // namespace orvane::testing
