#pragma once
// Turns the window entry into the main window and its web view: the attributes
// record, the engine arguments, the profile folder, and the ordered creation
// sequence run against an engine adapter.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "engine/engine.h"
#include "engine/webview_attributes.h"
#include "support/result.h"

namespace orvane::host {

inline constexpr char kMissingEngineError[] = "Could not find the webview runtime, make sure it is installed";
inline constexpr char kEngineDownloadPage[] = "https://webkitgtk.org/";

// "--disable-features=..." plus autoplay and proxy switches, or the window's
// additionalBrowserArgs unchanged when it has some.
std::string EngineArguments(const WebViewAttributes& attributes);

// Parses `proxyUrl`: scheme http or socks5, a host and a port.
Result<ProxyEndpoint> ParseProxyUrl(const std::string& url);

// The profile folder: the window's dataDirectory, else the local application-data
// folder joined with the identifier; absent when that folder is unknown.
std::optional<std::string> ProfileFolder(const app::WindowEntry& entry, const std::string& identifier,
                                         const std::optional<std::string>& local_data_dir);

WindowParams WindowParamsFor(const app::WindowEntry& entry, const WindowIcon& icon);

WebViewAttributes AttributesFor(const app::WindowEntry& entry, const std::string& identifier,
                                const std::optional<std::string>& local_data_dir);

MissingEngineDialog MissingEngineDialogTexts();

// Process-wide map from profile folder to the engine context using it, with the
// labels of the web views that reference each context.
class WebContextStore {
 public:
  // Returns the context for `options.profile_folder`, creating it on first use,
  // and records `label` as one of its users.
  Result<ContextId> Acquire(EngineAdapter& engine, const ContextOptions& options, const std::string& label);
  std::set<std::string> LabelsFor(const std::optional<std::string>& profile_folder) const;

 private:
  struct Entry {
    ContextId context;
    std::set<std::string> labels;
  };
  mutable std::mutex mutex_;
  std::vector<std::pair<std::optional<std::string>, Entry>> entries_;
};

// Creates the web view for `window` in the fixed order: context, schemes, view,
// theme, background, settings, handlers, the host's ipc script, initialization
// scripts, navigation, visibility and focus. Errors abort the creation with
// "failed to create webview: " and the engine's text.
Result<ViewId> CreateWebView(EngineAdapter& engine, WebContextStore& store, WindowId window,
                             const WebViewAttributes& attributes, const std::string& language);

struct CreatedWindow {
  WindowId window;
  ViewId view;
};

// Creates the window of `entry`, applies the theme, then creates its web view.
// `attributes` is the record from AttributesFor with scripts, schemes and
// handlers filled in by the caller.
Result<CreatedWindow> CreateWindowWithWebView(EngineAdapter& engine, WebContextStore& store,
                                              const app::WindowEntry& entry, const WindowIcon& icon,
                                              const WebViewAttributes& attributes, const std::string& language);

}  // namespace orvane::host
