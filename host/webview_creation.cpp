/*
 * Creates a window with a web view in it from a window entry. The entry is translated into plain
 * records, which the creation steps then hand to the engine interfaces piece by piece. Views with
 * the same profile folder share one engine context, kept in a mutex-guarded store. The order
 * matters: context, schemes, view, appearance, settings, handlers and start scripts come before
 * the first page load, so the page meets a view that is already configured.
 */
#include "host/webview_creation.h"

#include <charconv>

#include "bridge/request_limits.h"

namespace orvane::host {
namespace {

constexpr char kDefaultEngineArguments[] = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

Error CreationError(const std::string& text) { return Error("failed to create webview: " + text); }

std::string JoinPath(const std::string& dir, const std::string& name) {
  // An empty `dir` yields the bare name, not "/name", which would point at the file system root.
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Rewrites an address on a registered custom scheme into the form the engine serves it in.
std::string NavigationAddress(const engine::SchemeServing& schemes, const WebViewAttributes& attributes) {
  for (const engine::CustomScheme& scheme : attributes.custom_schemes) {
    std::string prefix = scheme.name + "://";
    if (attributes.url.rfind(prefix, 0) != 0) continue;
    std::string origin = schemes.SchemeOrigin(scheme.name, attributes.custom_schemes_as_https);
    if (origin == scheme.name + "://localhost") return attributes.url;  // served as it stands
    std::string p = attributes.custom_schemes_as_https ? "https" : "http";
    return p + "://" + scheme.name + "." + attributes.url.substr(prefix.size());
  }
  return attributes.url;
}

}  // namespace

std::string EngineArguments(const WebViewAttributes& attributes) {
  if (attributes.additional_engine_arguments) return *attributes.additional_engine_arguments;
  std::string args = kDefaultEngineArguments;
  if (attributes.autoplay_without_gesture) args += " --autoplay-policy=no-user-gesture-required";
  if (attributes.proxy) {
    args +=
        attributes.proxy->kind == engine::ProxyKind::kHttp ? " --proxy-server=http://" : " --proxy-server=socks5://";
    args += attributes.proxy->host + ":" + std::to_string(attributes.proxy->port);
  }
  return args;
}

Result<engine::ProxyEndpoint> ParseProxyUrl(const std::string& url) {
  engine::ProxyEndpoint proxy;
  std::string rest;
  if (url.rfind("http://", 0) == 0) {
    proxy.kind = engine::ProxyKind::kHttp;
    rest = url.substr(7);
  } else if (url.rfind("socks5://", 0) == 0) {
    proxy.kind = engine::ProxyKind::kSocks5;
    rest = url.substr(9);
  } else {
    return Error("proxy URL must use the http or socks5 scheme: " + url);
  }
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    // Trailing slashes are dropped, while anything after them, as in "h:1080/x", is refused.
    if (rest.find_first_not_of('/', slash) != std::string::npos) return Error("proxy URL must not have a path: " + url);
    rest.resize(slash);
  }
  // The last colon separates the port, so a bracketed IPv6 host such as "[::1]:1080" keeps its own
  // colons. Refusing "@" rules out user names and passwords in the URL.
  auto colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0 || rest.find('@') != std::string::npos) {
    return Error("proxy URL needs a host and a port: " + url);
  }
  std::string host = rest.substr(0, colon);
  std::string port_text = rest.substr(colon + 1);
  unsigned port = 0;
  auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // `end` must reach the end of the text, or "80a" would pass as 80. An empty port or a number too
  // large for `unsigned` sets `ec`; the range test covers the rest, so the cast to 16 bits below
  // loses nothing.
  if (ec != std::errc() || end != port_text.data() + port_text.size() || port == 0 || port > 65535) {
    return Error("invalid proxy port: " + url);
  }
  proxy.host = host;
  proxy.port = static_cast<std::uint16_t>(port);
  return proxy;
}

// The entry's own folder is used as it stands, without the identifier. With neither folder the
// result is nullopt, which the context store treats as a key like any other.
std::optional<std::string> ProfileFolder(const config::WindowEntry& entry, const std::string& identifier,
                                         const std::optional<std::string>& local_data_dir) {
  if (entry.data_directory) return entry.data_directory;
  if (!local_data_dir) return std::nullopt;
  return JoinPath(*local_data_dir, identifier);
}

// The entry's theme is not carried over here; CreateWindowWithWebView applies it once the window
// exists.
engine::WindowParams WindowParamsFor(const config::WindowEntry& e, const engine::WindowIcon& icon) {
  engine::WindowParams s;
  s.label = e.label;
  s.title = e.title;
  s.width = e.width;
  s.height = e.height;
  s.min_width = e.min_width;
  s.min_height = e.min_height;
  s.max_width = e.max_width;
  s.max_height = e.max_height;
  s.center = e.center;
  s.resizable = e.resizable;
  s.maximizable = e.maximizable;
  s.minimizable = e.minimizable;
  s.closable = e.closable;
  s.decorations = e.decorations;
  s.always_on_top = e.always_on_top;
  s.always_on_bottom = e.always_on_bottom;
  s.skip_taskbar = e.skip_taskbar;
  s.content_protected = e.content_protected;
  s.shadow = e.shadow;
  s.fullscreen = e.fullscreen;
  s.maximized = e.maximized;
  s.visible = e.visible;
  s.focus = e.focus;
  s.icon = icon;
  return s;
}

// Fields not set here, among them the message key, proxy, custom schemes, start scripts and
// handlers, keep their defaults, so a caller that needs them must set them before CreateWebView
// reads the record.
WebViewAttributes AttributesFor(const config::WindowEntry& e, const std::string& identifier,
                                const std::optional<std::string>& local_data_dir) {
  WebViewAttributes a;
  a.label = e.label;
  a.url = e.url;
  a.user_agent = e.user_agent;
  a.profile_folder = ProfileFolder(e, identifier, local_data_dir);
  a.visible = e.visible;
  a.focused = e.focus;
  a.transparent = e.transparent;
  a.background_color = e.background_color;
  a.zoom_hotkeys = e.zoom_hotkeys_enabled;
  a.developer_tools = false;  // never switched on, whatever the entry says
  a.private_mode = e.incognito;
  a.scripts_disabled = e.javascript_disabled;
  a.custom_schemes_as_https = e.use_https_scheme;
  a.additional_engine_arguments = e.additional_browser_args;
  a.theme = e.theme;
  a.host_drop_target = e.drag_drop_enabled;
  return a;
}

engine::MissingEngineDialog MissingEngineDialogTexts() {
  engine::MissingEngineDialog d;
  d.title = "Error";
  d.link = kEngineDownloadPage;
  d.content = std::string("Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from ") +
              "<a href=\"" + kEngineDownloadPage + "\">" + kEngineDownloadPage + "</a>\n\n" +
              "You may have it installed on another user account, but it is not available for this one.\n";
  return d;
}

// `options` takes effect only when the folder has no context yet. A later view on the same folder
// gets the existing context, with the first view's arguments, language, proxy and message key, and
// its own are ignored. Two absent folders compare equal, so views without one share a context as
// well.
Result<engine::ContextId> WebContextStore::Acquire(engine::WebViewCreation& engine,
                                                   const engine::ContextOptions& options, const std::string& label) {
  // Held across CreateContext, so two threads asking for the same new folder cannot both create a
  // context.
  std::lock_guard lock(mutex_);
  for (auto& [folder, entry] : entries_) {
    if (folder == options.profile_folder) {
      entry.labels.insert(label);
      return entry.context;
    }
  }
  // A failure returns before anything is stored, so a later call for the folder tries again.
  ORVANE_ASSIGN_OR_RETURN(engine::ContextId context, engine.CreateContext(options));
  entries_.push_back({options.profile_folder, Entry{context, {label}}});
  return context;
}

std::set<std::string> WebContextStore::LabelsFor(const std::optional<std::string>& profile_folder) const {
  std::lock_guard lock(mutex_);
  for (const auto& [folder, entry] : entries_) {
    if (folder == profile_folder) return entry.labels;
  }
  return {};
}

Result<engine::ViewId> CreateWebView(const EngineInterfaces& engine, WebContextStore& store, engine::WindowId window,
                                     const WebViewAttributes& a, const std::string& language) {
  // Checked before any context is made. This failure goes out as kMissingEngineError itself,
  // without the prefix CreationError gives the later ones.
  if (!engine.creation.EngineAvailable()) {
    engine.creation.ShowMissingEngineDialog(MissingEngineDialogTexts());
    return Error(kMissingEngineError);
  }

  engine::ContextOptions context_options;
  context_options.profile_folder = a.profile_folder;
  context_options.engine_arguments = EngineArguments(a);
  context_options.language = language;
  context_options.proxy = a.proxy;
  context_options.message_key = a.message_key;
  context_options.message_limits = {bridge::kMaxMessageBytes, bridge::kMaxPendingMessages,
                                    bridge::kMaxPendingMessageBytes};
  auto context = store.Acquire(engine.creation, context_options, a.label);
  if (!context) return CreationError(context.message());
  // Runs for each view, also when the context was made for an earlier one.
  for (const engine::CustomScheme& scheme : a.custom_schemes) {
    if (auto s = engine.schemes.RegisterScheme(*context, scheme); !s) return CreationError(s.message());
  }

  engine::ViewOptions view_options;
  view_options.label = a.label;
  view_options.private_mode = a.private_mode;
  view_options.default_background = a.background_color;
  view_options.drop_target = a.host_drop_target;
  view_options.permission_origins = a.permission_prompt_origins;
  auto view = engine.creation.CreateView(window, *context, view_options, a.handlers);
  if (!view) return CreationError(view.message());

  auto check = [](const Status& s) -> Status {
    if (!s) return CreationError(s.message());
    return Ok();
  };

  if (a.theme) ORVANE_RETURN_IF_ERROR(check(engine.creation.SetPreferredColorScheme(*view, *a.theme)));
  // Transparency wins over a background colour: alpha 0 is set even if the attributes name a
  // colour.
  if (a.transparent) {
    ORVANE_RETURN_IF_ERROR(check(engine.control.SetBackground(*view, config::Rgba{0, 0, 0, 0})));
  } else if (a.background_color) {
    ORVANE_RETURN_IF_ERROR(check(engine.control.SetBackground(*view, *a.background_color)));
  }

  // `enabled` is the value sent and `apply` says whether to send it at all. A row with `apply`
  // false leaves the setting untouched, while one with `enabled` false switches it off.
  struct Step {
    engine::Setting setting;
    bool enabled;
    bool apply;
  };
  const Step settings[] = {
      {engine::Setting::kStatusBar, false, true},
      {engine::Setting::kDefaultContextMenus, a.default_context_menus, true},
      {engine::Setting::kZoomControl, a.zoom_hotkeys, true},
      {engine::Setting::kDevTools, a.developer_tools, true},
      {engine::Setting::kScriptEnabled, !a.scripts_disabled, true},
      {engine::Setting::kUserAgent, true, a.user_agent.has_value()},
      {engine::Setting::kBrowserAcceleratorKeys, false, !a.browser_accelerator_keys},
      {engine::Setting::kGeneralAutofill, a.general_autofill, true},
      {engine::Setting::kPinchZoom, a.zoom_hotkeys, true},
      {engine::Setting::kSwipeNavigation, a.back_forward_swipe, true},
      {engine::Setting::kNonClientRegionSupport, true, true},
  };
  for (const Step& step : settings) {
    if (!step.apply) continue;
    // The user agent row is applied only when `user_agent` has a value, so it can be dereferenced
    // here.
    std::string text = step.setting == engine::Setting::kUserAgent ? *a.user_agent : std::string();
    ORVANE_RETURN_IF_ERROR(check(engine.creation.ApplySetting(*view, step.setting, step.enabled, text)));
  }

  struct HandlerStep {
    engine::Handler handler;
    bool wanted;
  };
  const HandlerStep handlers[] = {
      {engine::Handler::kWindowCloseRequest, true},
      {engine::Handler::kDocumentTitleChanged, static_cast<bool>(a.handlers.title_changed)},
      {engine::Handler::kPageLoad, true},
      {engine::Handler::kNavigationStarting, true},
      {engine::Handler::kNewWindowRequest, true},
      {engine::Handler::kDownloadStarting, static_cast<bool>(a.handlers.download_started)},
      {engine::Handler::kCommandMessage, true},
  };
  for (const HandlerStep& step : handlers) {
    if (!step.wanted) continue;
    ORVANE_RETURN_IF_ERROR(check(engine.creation.ConnectHandler(*view, step.handler)));
  }

  for (const engine::InitScript& script : a.initialization_scripts) {
    ORVANE_RETURN_IF_ERROR(check(engine.creation.AddDocumentStartScript(*view, script.script, script.main_frame_only)));
  }

  if (a.html) {
    ORVANE_RETURN_IF_ERROR(check(engine.creation.LoadHtml(*view, *a.html)));
  } else {
    ORVANE_RETURN_IF_ERROR(check(engine.creation.Navigate(*view, NavigationAddress(engine.schemes, a))));
  }
  // Reached only after every checked step has succeeded, so a view whose setup failed is not shown
  // or focused from here.
  engine.control.SetVisible(*view, a.visible);
  if (a.focused) engine.control.Focus(*view);
  return *view;
}

// An error from creating the window or clearing its theme is passed on as it is, and no web view
// is attempted.
Result<CreatedWindow> CreateWindowWithWebView(const EngineInterfaces& engine, WebContextStore& store,
                                              const config::WindowEntry& entry, const engine::WindowIcon& icon,
                                              const WebViewAttributes& attributes, const std::string& language) {
  ORVANE_ASSIGN_OR_RETURN(engine::WindowId window, engine.creation.CreateWindow(WindowParamsFor(entry, icon)));
  // Only a theme named by the entry sticks; otherwise the window follows the
  // system's theme, also when it changes later.
  if (entry.theme) {
    engine.control.SetWindowTheme(window, *entry.theme);
  } else {
    ORVANE_RETURN_IF_ERROR(engine.control.ClearWindowTheme(window));
  }
  ORVANE_ASSIGN_OR_RETURN(engine::ViewId view, CreateWebView(engine, store, window, attributes, language));
  return CreatedWindow{window, view};
}

}  // namespace orvane::host
