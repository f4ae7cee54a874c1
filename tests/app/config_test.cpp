#include "config/config.h"

#include <gtest/gtest.h>

#include "app/context.h"
#include "config/deployment.h"

namespace orvane::app {
namespace {

TEST(ConfigTest, ValuesPagesAndServersObserve) {
  config::Config c = config::BuiltinConfig();
  ASSERT_EQ(c.app.windows.size(), 1u);
  const config::WindowEntry& w = c.app.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, std::string("https://") + config::deployment::kWebAppHost + "/home");
  EXPECT_EQ(w.user_agent, "Orvane-Desktop/1.3.0");
  EXPECT_EQ(w.title, "Orvane");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 900);
  EXPECT_EQ(w.min_height, 600);
  EXPECT_FALSE(w.max_width.has_value());
  EXPECT_FALSE(w.max_height.has_value());
  EXPECT_TRUE(w.resizable);
  EXPECT_TRUE(w.drag_drop_enabled);
  EXPECT_FALSE(w.zoom_hotkeys_enabled);
  EXPECT_FALSE(w.use_https_scheme);
  EXPECT_FALSE(w.additional_browser_args.has_value());
  EXPECT_FALSE(w.proxy_url.has_value());
  EXPECT_FALSE(w.devtools.has_value());
  EXPECT_FALSE(w.theme.has_value());
  EXPECT_TRUE(c.app.with_global_bridge);
  EXPECT_FALSE(c.app.security.freeze_prototype);
  EXPECT_FALSE(c.app.security.csp.has_value());
  EXPECT_FALSE(c.app.tray_icon.has_value());
  EXPECT_EQ(c.bundle.webview_install_mode.kind, config::WebviewInstallKind::kDownloadBootstrapper);
}

TEST(ConfigTest, IdentifierAndPluginSettings) {
  config::Config c = config::BuiltinConfig();
  EXPECT_EQ(c.identifier, config::deployment::kIdentifier);
  // Three labels ending in "desktop".
  EXPECT_EQ(std::count(c.identifier.begin(), c.identifier.end(), '.'), 2);
  EXPECT_TRUE(c.identifier.ends_with(".desktop"));
  EXPECT_EQ(c.plugins.count("shell"), 0u);
  const nlohmann::json& updater = c.plugins.at("updater");
  EXPECT_EQ(updater.size(), 2u);
  EXPECT_EQ(updater.at("endpoints"),
            nlohmann::json::array({std::string("https://") + config::deployment::kWebAppHost + "/api/desktop/update"}));
  EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
  EXPECT_FALSE(updater.contains("windows"));
}

TEST(ConfigTest, PackageInformation) {
  auto context = BuildAppContext();
  ASSERT_TRUE(context.ok()) << context.message();
  EXPECT_EQ(context->package.name, "Orvane");
  EXPECT_EQ(context->package.version, "1.3.0");
  EXPECT_EQ(context->package.authors, "Tarnwick");
  EXPECT_EQ(context->package.description, "Orvane Desktop App");
  EXPECT_EQ(context->package.package_name, "orvane-desktop");
  EXPECT_EQ(context->icon.width, 32);
  EXPECT_EQ(context->icon.height, 32);
}

}  // namespace
}  // namespace orvane::app
