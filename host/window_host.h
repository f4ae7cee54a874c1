#pragma once
// Creates the configured windows of the application through the engine's
// interfaces: the window, its web view with the custom schemes, the scripts and
// the handlers. Called on the main thread.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bridge/events/event_system.h"
#include "bridge/transport/channel_data.h"
#include "bridge/webview_directory.h"
#include "bridge/webview_relay.h"
#include "config/config.h"
#include "host/resource_table.h"
#include "host/window_directory.h"
#include "host/webview_creation.h"
#include "platform/event_loop.h"

namespace orvane::host {

inline constexpr char kAssetScheme[] = "bridge";

// What a script source is asked for: the scripts of one new web view.
struct ScriptRequest {
  std::string window_label;
  std::string webview_label;
  bool custom_schemes_as_https = false;
};

// What the window host needs of the application: the configured windows, the
// identifier and icon they are made with, and the shared parts their events
// and their end reach.
struct WindowHostParts {
  std::vector<config::WindowEntry> windows;
  std::string identifier;
  engine::WindowIcon icon;
  std::shared_ptr<bridge::WebviewRelay> webviews;
  std::shared_ptr<bridge::EventSystem> events;
  std::shared_ptr<ResourceTables> resources;
  std::shared_ptr<bridge::ChannelDataQueue> parked;  // channel messages parked for pages
  platform::EventLoop* loop = nullptr;
};

class WindowHost : public bridge::WebviewDirectory, public WindowDirectory {
 public:
  // Attaches itself to the web view relay of `parts` and to the engine's
  // window events until destroyed.
  WindowHost(WindowHostParts parts, EngineInterfaces engine);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Custom schemes every web view gets besides the application's asset scheme.
  void AddScheme(engine::CustomScheme scheme) { schemes_.push_back(std::move(scheme)); }
  // Initialization scripts for a new web view; a failure fails its creation.
  void SetScriptSource(std::function<Result<std::vector<engine::InitScript>>(const ScriptRequest& request)> source) {
    scripts_ = std::move(source);
  }
  // Receives each string a page posts through `window.ipc.postMessage`, with
  // the web view's label, the sending frame and the way back to its document.
  using CommandMessageHandler = std::function<void(const std::string& webview_label, const std::string& message,
                                                   const engine::MessageSource& source, engine::MessageReply reply)>;
  // `key` is what every message must carry to reach the handler at all
  // (engine::MessageKey); the handler checks it again.
  void SetCommandMessageHandler(CommandMessageHandler h, engine::MessageKey key = {}) {
    command_message_ = std::move(h);
    message_key_ = std::move(key);
  }

  // Creates every window entry with `create` set, in list order.
  Status CreateConfiguredWindows();

  WebContextStore& contexts() { return store_; }

  // bridge::WebviewDirectory
  std::optional<bridge::WebviewInfo> FindWebview(std::string_view label) const override;
  bool EvaluateScript(const std::string& label, std::string script) override;

  // Evaluates the scripts queued by other threads. Main thread.
  void DrainPendingScripts();

  // Drops a web view that was destroyed; evaluations for it fail from then on.
  // Main thread.
  void ForgetWebview(const std::string& label);

  // Gives every window `theme`, or with nullopt lets each follow the system
  // again. Main thread.
  Status SetThemeOfEveryWindow(std::optional<config::Theme> theme);

  // WindowDirectory: the window and webview command families' lookups. Main thread.
  std::optional<engine::WindowId> FindWindow(std::string_view label) const override;
  std::vector<std::string> WindowLabels() const override;
  std::optional<std::pair<bridge::WebviewInfo, engine::ViewId>> FindView(std::string_view label) const override;
  std::vector<bridge::WebviewInfo> Webviews() const override;
  engine::WindowControl& control() override { return engine_.control; }

 private:
  // --- Window and web view events ---
  // Records a created window and its web view under `label` and tells pages
  // (window-created and webview-created, to all).
  void RecordCreated(const std::string& label, const CreatedWindow& created);
  // Raises the page event of an engine event for its window; forgets
  // destroyed windows and web views. Answers a close request: true when a
  // page listens for it and so decides, false to let the window close.
  bool OnWindowEvent(const engine::WindowEvent& event);
  void OnViewDestroyed(engine::ViewId view);

  struct CreatedWebview {
    std::string window_label;
    engine::ViewId view;
  };

  Result<CreatedWindow> CreateWindowFor(const config::WindowEntry& entry);

  WindowHostParts parts_;
  EngineInterfaces engine_;
  WebContextStore store_;
  std::vector<engine::CustomScheme> schemes_;
  std::function<Result<std::vector<engine::InitScript>>(const ScriptRequest&)> scripts_;
  // Web views by label. Main thread only.
  std::map<std::string, CreatedWebview, std::less<>> webviews_;
  // Windows by label, for the window family. Main thread only.
  std::map<std::string, engine::WindowId, std::less<>> windows_;
  CommandMessageHandler command_message_;
  engine::MessageKey message_key_;
  // Window labels by engine window. Main thread only.
  std::map<engine::WindowId, std::string> window_labels_;
  // Labels of the live web views, for callers on other threads.
  mutable std::mutex labels_mutex_;
  std::set<std::string, std::less<>> live_labels_;  // guarded by labels_mutex_
  // Scripts from other threads waiting for the main thread, in order, and
  // whether a drain is already posted.
  std::vector<std::pair<std::string, std::string>> pending_;  // guarded by labels_mutex_
  bool drain_posted_ = false;                                 // guarded by labels_mutex_
};

}  // namespace orvane::host
