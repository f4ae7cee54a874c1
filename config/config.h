#pragma once
// The configuration record and the package information: every setting of the
// program, built into it. Built once per run on the context-creation thread and
// read-only afterwards.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/appearance.h"
#include "config/deployment.h"
#include "support/result.h"

namespace orvane::config {

// One entry of `app.windows`. Every key has a value; optional keys not set are absent.
struct WindowEntry {
  std::string label = "main";
  bool create = true;
  std::string url;  // absolute URL or app-relative path
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x, y;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<std::variant<bool, PreventOverflowMargin>> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::kVisible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Rgba> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::kDefault;
};

struct AssetProtocol {
  bool enabled = false;
  std::vector<std::string> scope;
};

struct SecurityConfig {
  std::optional<std::string> csp;
  bool freeze_prototype = false;
  enum class Pattern { kBrownfield, kIsolation } pattern = Pattern::kBrownfield;
  AssetProtocol asset_protocol;
};

struct TrayEntry {
  std::string id;
  std::string icon_path;
};

struct AppSection {
  std::vector<WindowEntry> windows;
  bool with_global_bridge = true;
  SecurityConfig security;
  std::optional<TrayEntry> tray_icon;
};

struct BuildSection {
  std::string frontend_dist = "../src";
};

enum class WebviewInstallKind { kDownloadBootstrapper, kEmbedBootstrapper, kOfflineInstaller, kFixedRuntime, kSkip };

struct WebviewInstallMode {
  WebviewInstallKind kind = WebviewInstallKind::kDownloadBootstrapper;
  bool silent = true;
  std::string path;  // only for kFixedRuntime
};

struct BundleSection {
  std::vector<std::string> icon;
  WebviewInstallMode webview_install_mode;
};

struct Config {
  std::string identifier;
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  AppSection app;
  BuildSection build;
  BundleSection bundle;
  std::map<std::string, nlohmann::json> plugins;  // plugin name -> its settings
};

struct PackageInfo {
  std::string name;
  std::string version;  // normal semantic-version form
  std::string authors;
  std::string description;
  std::string package_name;
};

// Executable version information (the program file's version resource on Windows).
struct VersionResource {
  std::string company_name = "orvane";
  std::string file_description = "Orvane";
  std::string product_name = "Orvane";
  std::string file_version = deployment::kVersion;
  std::string product_version = deployment::kVersion;
};

// The built-in record of this build (deployment settings filled in).
Config BuiltinConfig();

// Validates the values that are parsed while the record is built (the main
// window's URL, the version) and derives the package information. A failure here
// is a failure to create the application context.
Result<PackageInfo> CheckConfigAndDerivePackage(const Config& config);

}  // namespace orvane::config
