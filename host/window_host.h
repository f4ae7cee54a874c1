#pragma once
// Creates the configured windows of the application through the engine adapter:
// the window, its web view with the custom schemes, the scripts and the handlers.
// Called on the main thread.

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "host/engine/engine.h"
#include "host/webview_creation.h"

namespace orvane::host {

inline constexpr char kAssetScheme[] = "bridge";

class WindowHost {
 public:
  WindowHost(app::Application& app, EngineAdapter& engine) : app_(app), engine_(engine) {}

  // Custom schemes every web view gets besides the application's asset scheme.
  void AddScheme(CustomScheme scheme) { schemes_.push_back(std::move(scheme)); }
  // Initialization scripts for a new web view, given its window and web view labels.
  void SetScriptSource(std::function<std::vector<InitScript>(const std::string& window_label,
                                                             const std::string& webview_label)> source) {
    scripts_ = std::move(source);
  }
  // Receives each string a page posts through `window.ipc.postMessage`.
  void SetCommandMessageHandler(
      std::function<void(const std::string& webview_label, const std::string& message, const std::string& url)> h) {
    command_message_ = std::move(h);
  }

  // Creates every window entry with `create` set, in list order.
  Status CreateConfiguredWindows();

  EngineAdapter& engine() { return engine_; }
  WebContextStore& contexts() { return store_; }

 private:
  Result<CreatedWindow> CreateWindowFor(const app::WindowEntry& entry);

  app::Application& app_;
  EngineAdapter& engine_;
  WebContextStore store_;
  std::vector<CustomScheme> schemes_;
  std::function<std::vector<InitScript>(const std::string&, const std::string&)> scripts_;
  std::function<void(const std::string&, const std::string&, const std::string&)> command_message_;
};

}  // namespace orvane::host
