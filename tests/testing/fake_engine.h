#pragma once
// A recording engine adapter: every call is appended to `calls` as one line, so a
// test can check the order of the creation sequence without a display.

#include <memory>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "tests/testing/fake_menu_backend.h"

namespace orvane::testing {

class FakeEngine : public host::EngineAdapter {
 public:
  std::vector<std::string> calls;
  bool available = true;
  std::string fail_on;  // a call name that fails with "engine said no"
  std::vector<host::MissingEngineDialog> dialogs;
  std::vector<host::ContextOptions> contexts;
  std::vector<host::WebViewHandlers> handlers;
  std::optional<app::Theme> system_theme = app::Theme::kLight;
  std::vector<std::pair<host::ViewId, std::string>> evaluated;  // scripts evaluated, in order
  std::vector<host::ViewId> views;                             // views created and not destroyed
  std::vector<host::CustomScheme> schemes;                     // schemes registered, in order

  // Window and web view events: the receiver the host set, and the view
  // options of every view created.
  host::WindowEventHook window_event_hook;
  std::vector<host::WindowId> windows;  // windows created, in order
  std::vector<host::ViewOptions> view_options;
  // Reports `event` as the engine would; the receiver's answer, false when none is set.
  bool RaiseWindowEvent(const host::WindowEvent& event);

  bool EngineAvailable() override;
  void ShowMissingEngineDialog(const host::MissingEngineDialog& dialog) override;
  Result<host::WindowId> CreateWindow(const host::WindowParams& window_params) override;
  std::optional<app::Theme> SystemTheme() override;
  void SetWindowTheme(host::WindowId window, app::Theme theme) override;
  Result<host::ContextId> CreateContext(const host::ContextOptions& options) override;
  Status RegisterScheme(host::ContextId context, const host::CustomScheme& scheme) override;
  Result<host::ViewId> CreateView(host::WindowId window, host::ContextId context, const host::ViewOptions& options,
                                  const host::WebViewHandlers& handlers) override;
  Status SetPreferredColorScheme(host::ViewId view, app::Theme theme) override;
  Status SetBackground(host::ViewId view, app::Rgba color) override;
  Status ApplySetting(host::ViewId view, host::Setting setting, bool enabled, const std::string& text) override;
  Status ConnectHandler(host::ViewId view, host::Handler handler) override;
  Status AddDocumentStartScript(host::ViewId view, const std::string& script, bool main_frame_only) override;
  Status Navigate(host::ViewId view, const std::string& url) override;
  Status LoadHtml(host::ViewId view, const std::string& html) override;
  Status EvaluateScript(host::ViewId view, const std::string& script) override;
  bool HasView(host::ViewId view) const override;
  void SetVisible(host::ViewId view, bool visible) override;
  void Focus(host::ViewId view) override;
  std::string SchemeOrigin(const std::string& scheme, bool https) const override;
  void SetWindowEventHook(host::WindowEventHook hook) override { window_event_hook = std::move(hook); }

  // The menu backend tests hand the program beside this engine: a recording one.
  std::shared_ptr<FakeMenuBackend> menus = std::make_shared<FakeMenuBackend>();

  // ---- Window, display and pointer state for the command families. A created
  // window starts with facts from its WindowParams; tests change them at will. Changes
  // are recorded in `calls` and applied to the facts where they have one. ----
  std::map<host::WindowId, host::WindowFacts> window_facts;
  std::map<host::ViewId, std::pair<host::LogicalRect, double>> view_bounds;  // default: the window's inner size
  std::optional<std::string> bounds_error;                                  // ViewBounds fails with it when set
  std::vector<host::MonitorFacts> monitors;
  std::optional<std::size_t> primary_monitor, window_monitor;               // indexes into `monitors`
  std::optional<host::PointerFacts> pointer;
  std::map<host::ViewId, host::WindowId> view_windows;

  Result<host::WindowFacts> QueryWindow(host::WindowId window) override;
  Result<std::pair<host::LogicalRect, double>> ViewBounds(host::ViewId view) override;
  std::vector<host::MonitorFacts> Monitors() override { return monitors; }
  std::optional<host::MonitorFacts> PrimaryMonitor() override;
  std::optional<host::MonitorFacts> MonitorOfWindow(host::WindowId window) override;
  std::optional<host::PointerFacts> Pointer() override { return pointer; }
  Status RunWindowAction(host::WindowId window, host::WindowAction action) override;
  Status SetWindowFlag(host::WindowId window, host::WindowFlag flag, bool value) override;
  Status SetWindowTitle(host::WindowId window, const std::string& title) override;
  Status SetWindowGeometry(host::WindowId window, host::WindowGeometry which,
                           std::optional<host::LogicalRect> value) override;
  Status ClearWindowTheme(host::WindowId window) override;
  Status SetViewZoom(host::ViewId view, double zoom) override;
  Status CloseView(host::ViewId view) override;
  Status PrintView(host::ViewId view) override;
  Status ClearBrowsingData(host::ViewId view) override;
  // ---- end of the command families' block ----

 private:
  Status Record(const std::string& name, const std::string& detail);
  std::uint64_t next_ = 1;
};

}  // namespace orvane::testing
