#pragma once
// A recording engine adapter: every call is appended to `calls` as one line, so a
// test can check the order of the creation sequence without a display.

#include <memory>
#include <string>
#include <vector>

#include "host/engine/engine.h"
#include "tests/support/fake_menu_backend.h"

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
  Result<host::WindowId> CreateWindow(const host::WindowSpec& window_spec) override;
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
  std::string HostIpcScript() const override { return "HOST_IPC_SCRIPT"; }
  void SetWindowEventHook(host::WindowEventHook hook) override { window_event_hook = std::move(hook); }

  // Menus (menu family): a recording backend.
  std::shared_ptr<FakeMenuBackend> menus = std::make_shared<FakeMenuBackend>();
  std::shared_ptr<host::menu::MenuBackend> Menus() override { return menus; }

 private:
  Status Record(const std::string& name, const std::string& detail);
  std::uint64_t next_ = 1;
};

}  // namespace orvane::testing
