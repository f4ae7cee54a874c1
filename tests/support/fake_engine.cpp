/*
 * Replaces a real engine in tests: calls that act on windows, contexts and views become text lines
 * in `calls`, while vectors such as `schemes` and `dialogs` keep some arguments whole. Fallible
 * calls other than EvaluateScript go through Record, where `fail_on` can turn a chosen step into
 * an error. Windows, contexts and views take their ids from the one counter `next_`, so an id is
 * unique across all three kinds and later objects have higher ids.
 */
#include "tests/support/fake_engine.h"

#include <algorithm>

namespace orvane::testing {
namespace {

// There is no default label, so a compiler with switch warnings on can point out an enumerator
// that lacks a case. A value outside the list falls through to "?".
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

const char* ThemeName(app::Theme t) { return t == app::Theme::kDark ? "dark" : "light"; }

}  // namespace

Status FakeEngine::Record(const std::string& name, const std::string& detail) {
  // The line is stored before the failure check, so a step that fails still shows up as the last
  // entry.
  calls.push_back(detail.empty() ? name : name + " " + detail);
  // Only the bare name is compared: "Navigate" in `fail_on` fails every Navigate whatever its URL,
  // while "Navigate x" matches nothing.
  if (name == fail_on) return Error("engine said no");
  return Ok();
}

bool FakeEngine::EngineAvailable() { return available; }

void FakeEngine::ShowMissingEngineDialog(const host::MissingEngineDialog& dialog) {
  calls.push_back("ShowMissingEngineDialog");
  dialogs.push_back(dialog);
}

Result<host::WindowId> FakeEngine::CreateWindow(const host::WindowSpec& s) {
  // The casts drop any fraction: a window titled Main of 800.9 by 600 is logged as "CreateWindow
  // Main 800x600". On failure the method returns here, before an id is used up.
  ORVANE_RETURN_IF_ERROR(Record("CreateWindow", s.title + " " + std::to_string(int(s.width)) + "x" +
                                                     std::to_string(int(s.height))));
  windows.push_back(next_);
  return next_++;
}

std::optional<app::Theme> FakeEngine::SystemTheme() { return system_theme; }

void FakeEngine::SetWindowTheme(host::WindowId, app::Theme theme) {
  calls.push_back(std::string("SetWindowTheme ") + ThemeName(theme));
}

Result<host::ContextId> FakeEngine::CreateContext(const host::ContextOptions& o) {
  // Stored ahead of Record, so a test can inspect the options even when the call is made to fail.
  contexts.push_back(o);
  ORVANE_RETURN_IF_ERROR(Record("CreateContext", o.profile_folder.value_or("<none>")));
  return next_++;
}

Status FakeEngine::RegisterScheme(host::ContextId, const host::CustomScheme& scheme) {
  schemes.push_back(scheme);
  return Record("RegisterScheme", scheme.name);
}

Result<host::ViewId> FakeEngine::CreateView(host::WindowId, host::ContextId, const host::ViewOptions& o,
                                            const host::WebViewHandlers& h) {
  // Handlers and options are kept before the possible failure, the view id after it. A failed
  // CreateView therefore leaves `handlers` one longer than `views`, and HasView does not know the
  // view.
  handlers.push_back(h);
  view_options.push_back(o);
  ORVANE_RETURN_IF_ERROR(Record("CreateView", o.label + (o.private_mode ? " private" : "")));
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
  // The user agent is logged with its text and ignores `enabled`; the other settings log on or off
  // and ignore `text`.
  return Record("ApplySetting", std::string(SettingName(setting)) + "=" +
                                    (setting == host::Setting::kUserAgent ? text : (enabled ? "on" : "off")));
}

Status FakeEngine::ConnectHandler(host::ViewId, host::Handler handler) {
  return Record("ConnectHandler", HandlerName(handler));
}

Status FakeEngine::AddDocumentStartScript(host::ViewId, const std::string& script, bool main_frame_only) {
  return Record("AddDocumentStartScript", script + (main_frame_only ? " (main frame)" : " (all frames)"));
}

Status FakeEngine::Navigate(host::ViewId, const std::string& url) { return Record("Navigate", url); }
Status FakeEngine::LoadHtml(host::ViewId, const std::string& html) { return Record("LoadHtml", html); }
Status FakeEngine::EvaluateScript(host::ViewId view, const std::string& script) {
  // Bypasses Record: `fail_on` has no effect here and no line reaches `calls`. The view must come
  // from a successful CreateView.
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
  // The hook is tested first because calling an empty std::function throws.
  return window_event_hook && window_event_hook(event);
}

std::string FakeEngine::SchemeOrigin(const std::string& scheme, bool) const { return scheme + "://localhost"; }

}  // namespace orvane::testing
