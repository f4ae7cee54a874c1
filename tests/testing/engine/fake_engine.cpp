/*
 * Stands in for a real engine by logging calls as text and keeping enough window and view state to
 * answer queries. Operations that a test can force to fail go through `Record`, which appends a
 * line to `calls` and returns an error when the call name equals `fail_on`. `CreateWindow` seeds
 * `window_facts`, later window calls change some of those facts, and `QueryWindow` and
 * `ViewBounds` read them back. `CreateView` links a view to its window in `view_windows`, which
 * `ViewBounds` follows to derive a size. Windows, contexts and views share the id counter `next_`,
 * so an id belongs to one object only.
 */
#include "tests/testing/engine/fake_engine.h"

#include <algorithm>

namespace orvane::testing {
namespace {

// The name becomes part of an `ApplySetting` line, so renaming one changes the text left in
// `calls`. There is no default case, which lets compiler switch warnings point at an enumerator
// added without a name.
const char* SettingName(engine::Setting s) {
  switch (s) {
    case engine::Setting::kStatusBar:
      return "StatusBar";
    case engine::Setting::kDefaultContextMenus:
      return "DefaultContextMenus";
    case engine::Setting::kZoomControl:
      return "ZoomControl";
    case engine::Setting::kDevTools:
      return "DevTools";
    case engine::Setting::kScriptEnabled:
      return "ScriptEnabled";
    case engine::Setting::kUserAgent:
      return "UserAgent";
    case engine::Setting::kBrowserAcceleratorKeys:
      return "BrowserAcceleratorKeys";
    case engine::Setting::kGeneralAutofill:
      return "GeneralAutofill";
    case engine::Setting::kPinchZoom:
      return "PinchZoom";
    case engine::Setting::kSwipeNavigation:
      return "SwipeNavigation";
    case engine::Setting::kNonClientRegionSupport:
      return "NonClientRegionSupport";
  }
  return "?";
}

const char* HandlerName(engine::Handler h) {
  switch (h) {
    case engine::Handler::kWindowCloseRequest:
      return "WindowCloseRequest";
    case engine::Handler::kDocumentTitleChanged:
      return "DocumentTitleChanged";
    case engine::Handler::kPageLoad:
      return "PageLoad";
    case engine::Handler::kNavigationStarting:
      return "NavigationStarting";
    case engine::Handler::kNewWindowRequest:
      return "NewWindowRequest";
    case engine::Handler::kDownloadStarting:
      return "DownloadStarting";
    case engine::Handler::kCommandMessage:
      return "CommandMessage";
  }
  return "?";
}

// A value other than `kDark` is written as `light`.
const char* ThemeName(config::Theme t) { return t == config::Theme::kDark ? "dark" : "light"; }

// A new window as the fake shows it: at 100, 50 with a 1-pixel frame and a
// 30-pixel title bar around the requested inner size, at scale 1.
engine::WindowFacts FactsOf(const engine::WindowParams& s) {
  engine::WindowFacts f;
  f.title = s.title;
  f.inner = engine::LogicalRect{101, 81, s.width, s.height};
  // The frame adds 1 + 1 to the width and 30 + 1 + 1 to the height: a requested 800x600 becomes
  // 802x632 outside. The inner origin follows from the same numbers, 100 + 1 and 50 + 30 + 1.
  f.outer = engine::LogicalRect{100, 50, s.width + 2, s.height + 32};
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

const char* ActionName(engine::WindowAction a) {
  switch (a) {
    case engine::WindowAction::kShow:
      return "Show";
    case engine::WindowAction::kHide:
      return "Hide";
    case engine::WindowAction::kCenter:
      return "Center";
    case engine::WindowAction::kMaximize:
      return "Maximize";
    case engine::WindowAction::kUnmaximize:
      return "Unmaximize";
    case engine::WindowAction::kMinimize:
      return "Minimize";
    case engine::WindowAction::kUnminimize:
      return "Unminimize";
    case engine::WindowAction::kFocus:
      return "Focus";
    case engine::WindowAction::kClose:
      return "Close";
    case engine::WindowAction::kDestroy:
      return "Destroy";
    case engine::WindowAction::kStartDragging:
      return "StartDragging";
  }
  return "?";
}

const char* FlagName(engine::WindowFlag f) {
  switch (f) {
    case engine::WindowFlag::kResizable:
      return "Resizable";
    case engine::WindowFlag::kMaximizable:
      return "Maximizable";
    case engine::WindowFlag::kMinimizable:
      return "Minimizable";
    case engine::WindowFlag::kClosable:
      return "Closable";
    case engine::WindowFlag::kEnabled:
      return "Enabled";
    case engine::WindowFlag::kDecorations:
      return "Decorations";
    case engine::WindowFlag::kAlwaysOnTop:
      return "AlwaysOnTop";
    case engine::WindowFlag::kAlwaysOnBottom:
      return "AlwaysOnBottom";
    case engine::WindowFlag::kFullscreen:
      return "Fullscreen";
    case engine::WindowFlag::kFocusable:
      return "Focusable";
    case engine::WindowFlag::kSkipTaskbar:
      return "SkipTaskbar";
    case engine::WindowFlag::kCursorVisible:
      return "CursorVisible";
    case engine::WindowFlag::kVisibleOnAllWorkspaces:
      return "VisibleOnAllWorkspaces";
    case engine::WindowFlag::kUrgent:
      return "Urgent";
  }
  return "?";
}

const char* GeometryName(engine::WindowGeometry g) {
  switch (g) {
    case engine::WindowGeometry::kSize:
      return "Size";
    case engine::WindowGeometry::kMinSize:
      return "MinSize";
    case engine::WindowGeometry::kMaxSize:
      return "MaxSize";
    case engine::WindowGeometry::kPosition:
      return "Position";
  }
  return "?";
}

}  // namespace

Status FakeEngine::Record(const std::string& name, const std::string& detail) {
  // Logged before the failure test, so a call forced to fail still shows in `calls`. An empty
  // detail leaves the bare name with no trailing space.
  calls.push_back(detail.empty() ? name : name + " " + detail);
  // Compares the call name without its detail: `ApplySetting` in `fail_on` fails whichever setting
  // is applied, not a chosen one.
  if (name == fail_on) return Error("engine said no");
  return Ok();
}

bool FakeEngine::EngineAvailable() { return available; }

void FakeEngine::ShowMissingEngineDialog(const engine::MissingEngineDialog& dialog) {
  // With no status to return, this skips `Record`, so `fail_on` has no effect here.
  calls.push_back("ShowMissingEngineDialog");
  dialogs.push_back(dialog);
}

Result<engine::WindowId> FakeEngine::CreateWindow(const engine::WindowParams& s) {
  // On a forced failure nothing below runs: no id is used up and no facts are stored. The size is
  // cut to whole numbers for the log, so a width of 800.9 reads 800.
  ORVANE_RETURN_IF_ERROR(
      Record("CreateWindow", s.title + " " + std::to_string(int(s.width)) + "x" + std::to_string(int(s.height))));
  windows.push_back(next_);
  window_facts[next_] = FactsOf(s);
  // The id returned is the one used as key above. Counting starts at 1, so a window, a context and
  // a view created in that order get 1, 2 and 3.
  return next_++;
}

std::optional<config::Theme> FakeEngine::SystemTheme() { return system_theme; }

void FakeEngine::SetWindowTheme(engine::WindowId window, config::Theme theme) {
  calls.push_back(std::string("SetWindowTheme ") + ThemeName(theme));
  // An unknown window is passed over, though its line is already in `calls`.
  if (auto it = window_facts.find(window); it != window_facts.end()) it->second.theme = theme;
}

Result<engine::ContextId> FakeEngine::CreateContext(const engine::ContextOptions& o) {
  // Kept before `Record`, so a test can inspect the options even of a call that fails.
  contexts.push_back(o);
  ORVANE_RETURN_IF_ERROR(Record("CreateContext", o.profile_folder.value_or("<none>")));
  return next_++;
}

Status FakeEngine::RegisterScheme(engine::ContextId, const engine::CustomScheme& scheme) {
  schemes.push_back(scheme);
  return Record("RegisterScheme", scheme.name);
}

Result<engine::ViewId> FakeEngine::CreateView(engine::WindowId window, engine::ContextId, const engine::ViewOptions& o,
                                              const engine::WebViewHandlers& h) {
  // Handlers and options are stored even when the creation fails, while `views` and `view_windows`
  // change only on success. After a failure, an index into `handlers` no longer matches one into
  // `views`.
  handlers.push_back(h);
  view_options.push_back(o);
  ORVANE_RETURN_IF_ERROR(Record("CreateView", o.label + (o.private_mode ? " private" : "")));
  view_windows[next_] = window;
  views.push_back(next_);
  return next_++;
}

Status FakeEngine::SetPreferredColorScheme(engine::ViewId, config::Theme theme) {
  return Record("SetPreferredColorScheme", ThemeName(theme));
}

Status FakeEngine::SetBackground(engine::ViewId, config::Rgba c) {
  return Record("SetBackground", std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                                     std::to_string(c.a));
}

Status FakeEngine::ApplySetting(engine::ViewId, engine::Setting setting, bool enabled, const std::string& text) {
  // `UserAgent` logs its text and ignores `enabled`; the other settings do the reverse, as in
  // `ApplySetting DevTools=on`.
  return Record("ApplySetting", std::string(SettingName(setting)) + "=" +
                                    (setting == engine::Setting::kUserAgent ? text : (enabled ? "on" : "off")));
}

Status FakeEngine::ConnectHandler(engine::ViewId, engine::Handler handler) {
  return Record("ConnectHandler", HandlerName(handler));
}

Status FakeEngine::AddDocumentStartScript(engine::ViewId, const std::string& script, bool main_frame_only) {
  return Record("AddDocumentStartScript", script + (main_frame_only ? " (main frame)" : " (all frames)"));
}

Status FakeEngine::Navigate(engine::ViewId, const std::string& url) { return Record("Navigate", url); }
Status FakeEngine::LoadHtml(engine::ViewId, const std::string& html) { return Record("LoadHtml", html); }
Status FakeEngine::EvaluateScript(engine::ViewId view, const std::string& script) {
  // Scripts go to `evaluated`, not `calls`, and `fail_on` plays no part. The call fails only for a
  // view that is closed or was not created.
  if (!HasView(view)) return Error("unknown web view");
  evaluated.emplace_back(view, script);
  return Ok();
}

bool FakeEngine::HasView(engine::ViewId view) const {
  return std::find(views.begin(), views.end(), view) != views.end();
}

void FakeEngine::SetVisible(engine::ViewId, bool visible) {
  calls.push_back(visible ? "SetVisible on" : "SetVisible off");
}
void FakeEngine::Focus(engine::ViewId) { calls.push_back("Focus"); }

bool FakeEngine::RaiseWindowEvent(const engine::WindowEvent& event) {
  return window_event_hook && window_event_hook(event);
}

std::string FakeEngine::SchemeOrigin(const std::string& scheme, bool) const { return scheme + "://localhost"; }

// ---- Window, display and pointer state for the command families. ----

Result<engine::WindowFacts> FakeEngine::QueryWindow(engine::WindowId window) {
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  return it->second;
}

Result<std::pair<engine::LogicalRect, double>> FakeEngine::ViewBounds(engine::ViewId view) {
  if (!HasView(view)) return Error("unknown web view");
  // The order matters: a forced error hides a `view_bounds` entry, and that entry in turn hides
  // the size derived from the window.
  if (bounds_error) return Error(*bounds_error);
  if (auto it = view_bounds.find(view); it != view_bounds.end()) return it->second;
  // Fails with `unknown window` once the window is destroyed, because `kDestroy` erases its facts
  // but leaves the view in `views`.
  auto facts = QueryWindow(view_windows[view]);
  if (!facts.ok()) return facts.error();
  // The view fills the window's inner area and its origin is relative to it, so a new 800x600
  // window gives 0, 0, 800, 600 and not 101, 81.
  return std::pair{engine::LogicalRect{0, 0, facts->inner.width, facts->inner.height}, facts->scale_factor};
}

std::optional<engine::MonitorFacts> FakeEngine::PrimaryMonitor() {
  // An index past the end counts as no monitor: with two monitors, index 2 gives nullopt.
  if (!primary_monitor || *primary_monitor >= monitors.size()) return std::nullopt;
  return monitors[*primary_monitor];
}

std::optional<engine::MonitorFacts> FakeEngine::MonitorOfWindow(engine::WindowId) {
  // One index answers for every window, since the id is not looked at.
  if (!window_monitor || *window_monitor >= monitors.size()) return std::nullopt;
  return monitors[*window_monitor];
}

Status FakeEngine::RunWindowAction(engine::WindowId window, engine::WindowAction action) {
  // Logged before the lookup, so an action on an unknown window leaves a line and then returns an
  // error.
  ORVANE_RETURN_IF_ERROR(Record("RunWindowAction", ActionName(action)));
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  // Only maximize, unmaximize and destroy alter the facts; `kHide` or `kClose`, for example,
  // leaves just its log line.
  if (action == engine::WindowAction::kMaximize) it->second.maximized = true;
  if (action == engine::WindowAction::kUnmaximize) it->second.maximized = false;
  // Must stay the last use of `it`, which the erase invalidates. The id remains in `windows`, the
  // list of creations.
  if (action == engine::WindowAction::kDestroy) window_facts.erase(it);
  return Ok();
}

Status FakeEngine::SetWindowFlag(engine::WindowId window, engine::WindowFlag flag, bool value) {
  ORVANE_RETURN_IF_ERROR(Record("SetWindowFlag", std::string(FlagName(flag)) + "=" + (value ? "on" : "off")));
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  // `resizable` is the one fact updated here; the other flags show only in `calls`.
  if (flag == engine::WindowFlag::kResizable) it->second.resizable = value;
  return Ok();
}

Status FakeEngine::SetWindowTitle(engine::WindowId window, const std::string& title) {
  ORVANE_RETURN_IF_ERROR(Record("SetWindowTitle", title));
  auto it = window_facts.find(window);
  if (it == window_facts.end()) return Error("unknown window");
  it->second.title = title;
  return Ok();
}

Status FakeEngine::SetWindowGeometry(engine::WindowId, engine::WindowGeometry which,
                                     std::optional<engine::LogicalRect> value) {
  // The log line is the only trace of the request: neither the window id nor its facts are
  // consulted. A nullopt for `kMinSize` logs `MinSize none`.
  std::string detail = GeometryName(which);
  if (!value) {
    detail += " none";
  } else if (which == engine::WindowGeometry::kPosition) {
    detail += " " + std::to_string(value->x) + "," + std::to_string(value->y);
  } else {
    detail += " " + std::to_string(value->width) + "x" + std::to_string(value->height);
  }
  return Record("SetWindowGeometry", detail);
}

Status FakeEngine::ClearWindowTheme(engine::WindowId window) {
  ORVANE_RETURN_IF_ERROR(Record("ClearWindowTheme", ""));
  // An unknown window still gets `Ok`, unlike in `SetWindowTitle`.
  if (auto it = window_facts.find(window); it != window_facts.end()) it->second.theme.reset();
  return Ok();
}

// std::to_string gives a double six decimals, so 1.5 logs as `SetViewZoom 1.500000`.
Status FakeEngine::SetViewZoom(engine::ViewId, double zoom) { return Record("SetViewZoom", std::to_string(zoom)); }

Status FakeEngine::CloseView(engine::ViewId view) {
  ORVANE_RETURN_IF_ERROR(Record("CloseView", ""));
  // Reached only when `Record` succeeds, so a forced failure leaves the view open. An id that is
  // not in the list is no error. Entries in `view_windows` and `view_bounds` stay, but
  // `ViewBounds` rejects the closed view before reading them.
  views.erase(std::remove(views.begin(), views.end(), view), views.end());
  return Ok();
}

Status FakeEngine::PrintView(engine::ViewId) { return Record("PrintView", ""); }
Status FakeEngine::ClearBrowsingData(engine::ViewId) { return Record("ClearBrowsingData", ""); }

}  // namespace orvane::testing
