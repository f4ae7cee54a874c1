#pragma once
// Turns the window entry into the main window and its web view: the attributes
// record, the engine arguments, the profile folder, and the ordered creation
// sequence run against the engine's interfaces.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/deployment.h"
#include "engine/engine_ids.h"
#include "engine/scheme_serving.h"
#include "engine/web_view_creation.h"
#include "engine/window_control.h"
#include "host/webview_attributes.h"
#include "support/result.h"

namespace orvane::host {

inline constexpr char kMissingEngineError[] = "Could not find the webview runtime, make sure it is installed";
// The missing-engine dialog's link: the download page of the engine this build runs on.
inline constexpr const char* kEngineDownloadPage = config::deployment::kEngineDownloadPage;

// "--disable-features=..." plus autoplay and proxy switches, or the window's
// additionalBrowserArgs unchanged when it has some.
std::string EngineArguments(const WebViewAttributes& attributes);

// Parses `proxyUrl`: scheme http or socks5, a host and a port.
Result<engine::ProxyEndpoint> ParseProxyUrl(const std::string& url);

// The profile folder: the window's dataDirectory, else the local application-data
// folder joined with the identifier; absent when that folder is unknown.
std::optional<std::string> ProfileFolder(const config::WindowEntry& entry, const std::string& identifier,
                                         const std::optional<std::string>& local_data_dir);

engine::WindowParams WindowParamsFor(const config::WindowEntry& entry, const engine::WindowIcon& icon);

WebViewAttributes AttributesFor(const config::WindowEntry& entry, const std::string& identifier,
                                const std::optional<std::string>& local_data_dir);

engine::MissingEngineDialog MissingEngineDialogTexts();

// The engine's three interfaces, each on its own: the creation sequence makes
// the window and view (creation), registers the schemes and asks how they are
// served (schemes), and sets the theme, background, visibility and focus
// (control). One engine adapter gives all three.
struct EngineInterfaces {
  engine::WebViewCreation& creation;
  engine::SchemeServing& schemes;
  engine::WindowControl& control;
};

// Process-wide map from profile folder to the engine context using it, with the
// labels of the web views that reference each context.
class WebContextStore {
 public:
  // Returns the context for `options.profile_folder`, creating it on first use,
  // and records `label` as one of its users.
  Result<engine::ContextId> Acquire(engine::WebViewCreation& engine, const engine::ContextOptions& options,
                                    const std::string& label);
  std::set<std::string> LabelsFor(const std::optional<std::string>& profile_folder) const;

 private:
  struct Entry {
    engine::ContextId context;
    std::set<std::string> labels;
  };
  mutable std::mutex mutex_;
  std::vector<std::pair<std::optional<std::string>, Entry>> entries_;
};

// Creates the web view for `window` in the fixed order: context, schemes, view,
// theme, background, settings, handlers, the host's ipc script, initialization
// scripts, navigation, visibility and focus. Errors abort the creation with
// "failed to create webview: " and the engine's text.
Result<engine::ViewId> CreateWebView(const EngineInterfaces& engine, WebContextStore& store, engine::WindowId window,
                                     const WebViewAttributes& attributes, const std::string& language);

struct CreatedWindow {
  engine::WindowId window;
  engine::ViewId view;
};

// Creates the window of `entry`, applies the theme, then creates its web view.
// `attributes` is the record from AttributesFor with scripts, schemes and
// handlers filled in by the caller.
Result<CreatedWindow> CreateWindowWithWebView(const EngineInterfaces& engine, WebContextStore& store,
                                              const config::WindowEntry& entry, const engine::WindowIcon& icon,
                                              const WebViewAttributes& attributes, const std::string& language);

}  // namespace orvane::host
