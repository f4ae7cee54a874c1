#include "config/config.h"

#include "config/deployment.h"

namespace orvane::config {
namespace {

WindowEntry MainWindowEntry() {
  WindowEntry w;
  w.label = "main";
  w.create = true;
  w.url = std::string("https://") + deployment::kWebAppHost + "/home";
  w.user_agent = std::string("Orvane-Desktop/") + deployment::kVersion;
  w.drag_drop_enabled = true;
  w.center = false;
  w.width = 1280;
  w.height = 800;
  w.min_width = 900;
  w.min_height = 600;
  w.resizable = true;
  w.maximizable = true;
  w.minimizable = true;
  w.closable = true;
  w.title = "Orvane";
  w.fullscreen = false;
  w.focus = true;
  w.focusable = true;
  w.transparent = false;
  w.maximized = false;
  w.visible = true;
  w.decorations = true;
  w.always_on_bottom = false;
  w.always_on_top = false;
  w.visible_on_all_workspaces = false;
  w.content_protected = false;
  w.skip_taskbar = false;
  w.title_bar_style = TitleBarStyle::kVisible;
  w.hidden_title = false;
  w.accept_first_mouse = false;
  w.shadow = true;
  w.incognito = false;
  w.zoom_hotkeys_enabled = false;
  w.browser_extensions_enabled = false;
  w.use_https_scheme = false;
  w.javascript_disabled = false;
  w.allow_link_preview = true;
  w.disable_input_accessory_view = false;
  w.scroll_bar_style = ScrollBarStyle::kDefault;
  return w;
}

}  // namespace

Config BuiltinConfig() {
  Config c;
  c.identifier = deployment::kIdentifier;
  c.product_name = "Orvane";
  c.version = deployment::kVersion;
  c.app.windows = {MainWindowEntry()};
  c.app.with_global_bridge = true;
  c.app.security.freeze_prototype = false;
  c.app.security.pattern = SecurityConfig::Pattern::kBrownfield;
  c.app.security.asset_protocol.enabled = false;
  c.build.frontend_dist = "../src";
  c.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
  c.bundle.webview_install_mode = {WebviewInstallKind::kDownloadBootstrapper, true, ""};
  c.plugins["updater"] = nlohmann::json{
      {"endpoints", {std::string("https://") + deployment::kWebAppHost + "/api/desktop/update"}},
      {"pubkey", deployment::kUpdaterPubkey},
  };
  return c;
}

}  // namespace orvane::config
