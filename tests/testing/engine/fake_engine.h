#pragma once
// A recording engine adapter: every call is appended to `calls` as one line, so a
// test can check the order of the creation sequence without a display.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace orvane::testing {

class FakeEngine : public engine::EngineAdapter {
 public:
  std::vector<std::string> calls;
  bool available = true;
  std::string fail_on;  // a call name that fails with "engine said no"
  std::vector<engine::MissingEngineDialog> dialogs;
  std::vector<engine::ContextOptions> contexts;
  std::vector<engine::WebViewHandlers> handlers;
  std::optional<config::Theme> system_theme = config::Theme::kLight;
  std::vector<std::pair<engine::ViewId, std::string>> evaluated;  // scripts evaluated, in order
  std::vector<engine::ViewId> views;                              // views created and not destroyed
  std::vector<engine::CustomScheme> schemes;                      // schemes registered, in order

  // Window and web view events: the receiver the host set, and the view
  // options of every view created.
  engine::WindowEventHook window_event_hook;
  std::vector<engine::WindowId> windows;  // windows created, in order
  std::vector<engine::ViewOptions> view_options;
  // Reports `event` as the engine would; the receiver's answer, false when none is set.
  bool RaiseWindowEvent(const engine::WindowEvent& event);

  bool EngineAvailable() override;
  void ShowMissingEngineDialog(const engine::MissingEngineDialog& dialog) override;
  Result<engine::WindowId> CreateWindow(const engine::WindowParams& window_params) override;
  std::optional<config::Theme> SystemTheme() override;
  void SetWindowTheme(engine::WindowId window, config::Theme theme) override;
  Result<engine::ContextId> CreateContext(const engine::ContextOptions& options) override;
  Status RegisterScheme(engine::ContextId context, const engine::CustomScheme& scheme) override;
  Result<engine::ViewId> CreateView(engine::WindowId window, engine::ContextId context,
                                    const engine::ViewOptions& options,
                                    const engine::WebViewHandlers& handlers) override;
  Status SetPreferredColorScheme(engine::ViewId view, config::Theme theme) override;
  Status SetBackground(engine::ViewId view, config::Rgba color) override;
  Status ApplySetting(engine::ViewId view, engine::Setting setting, bool enabled, const std::string& text) override;
  Status ConnectHandler(engine::ViewId view, engine::Handler handler) override;
  Status AddDocumentStartScript(engine::ViewId view, const std::string& script, bool main_frame_only) override;
  Status Navigate(engine::ViewId view, const std::string& url) override;
  Status LoadHtml(engine::ViewId view, const std::string& html) override;
  Status EvaluateScript(engine::ViewId view, const std::string& script) override;
  bool HasView(engine::ViewId view) const override;
  void SetVisible(engine::ViewId view, bool visible) override;
  void Focus(engine::ViewId view) override;
  std::string SchemeOrigin(const std::string& scheme, bool https) const override;
  void SetWindowEventHook(engine::WindowEventHook hook) override { window_event_hook = std::move(hook); }


  // ---- Window, display and pointer state for the command families. A created
  // window starts with facts from its WindowParams; tests change them at will. Changes
  // are recorded in `calls` and applied to the facts where they have one. ----
  std::map<engine::WindowId, engine::WindowFacts> window_facts;
  std::map<engine::ViewId, std::pair<engine::LogicalRect, double>> view_bounds;  // default: the window's inner size
  std::optional<std::string> bounds_error;                                       // ViewBounds fails with it when set
  std::vector<engine::MonitorFacts> monitors;
  std::optional<std::size_t> primary_monitor, window_monitor;  // indexes into `monitors`
  std::optional<engine::PointerFacts> pointer;
  std::map<engine::ViewId, engine::WindowId> view_windows;

  Result<engine::WindowFacts> QueryWindow(engine::WindowId window) override;
  Result<std::pair<engine::LogicalRect, double>> ViewBounds(engine::ViewId view) override;
  std::vector<engine::MonitorFacts> Monitors() override { return monitors; }
  std::optional<engine::MonitorFacts> PrimaryMonitor() override;
  std::optional<engine::MonitorFacts> MonitorOfWindow(engine::WindowId window) override;
  std::optional<engine::PointerFacts> Pointer() override { return pointer; }
  Status RunWindowAction(engine::WindowId window, engine::WindowAction action) override;
  Status SetWindowFlag(engine::WindowId window, engine::WindowFlag flag, bool value) override;
  Status SetWindowTitle(engine::WindowId window, const std::string& title) override;
  Status SetWindowGeometry(engine::WindowId window, engine::WindowGeometry which,
                           std::optional<engine::LogicalRect> value) override;
  Status ClearWindowTheme(engine::WindowId window) override;
  Status SetViewZoom(engine::ViewId view, double zoom) override;
  Status CloseView(engine::ViewId view) override;
  Status PrintView(engine::ViewId view) override;
  Status ClearBrowsingData(engine::ViewId view) override;
  // ---- end of the command families' block ----

 private:
  Status Record(const std::string& name, const std::string& detail);
  std::uint64_t next_ = 1;
};

}  // namespace orvane::testing
