// The permission data of this build: the catalog the program carries and the
// resolved table it compiles at start-up, checked key by key, and the grants
// that follow for the web application and for the application's own pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/permission_data.h"
#include "bridge/authorization/authorization.h"
#include "bridge/authorization/origin_class.h"
#include "bridge/events/event_family.h"
#include "config/config.h"
#include "config/deployment.h"
#include "families/image/image_family.h"
#include "families/image/resources_family.h"
#include "families/menu/menu_family.h"
#include "families/path/path_family.h"
#include "tests/testing/app/manifest_commands.h"

namespace orvane::app {
namespace {

// Builds the form in which the permission table names a command: plugin `shell` and command `open`
// give `plugin:shell|open`. The order of `commands` is kept; sorting is left to the caller.
std::vector<std::string> Keys(const std::string& plugin, const std::vector<std::string>& commands) {
  std::vector<std::string> keys;
  for (const auto& c : commands) keys.push_back("plugin:" + plugin + "|" + c);
  return keys;
}

// The 93 granted keys, in byte order: every command of the families granted
// whole, read from their tables (the tray's from its manifest, as no family
// declares them), and the granted part of the others.
std::vector<std::string> ExpectedKeys() {
  // The parts add up to 7 app, 4 event, 5 image, 22 menu, 8 path, 1 resources, 1 shell, 11 tray, 4
  // updater, 4 webview and 26 window keys, 93 in all.
  std::vector<std::string> all;
  auto add = [&all](const std::vector<std::string>& keys) { all.insert(all.end(), keys.begin(), keys.end()); };
  add(Keys("app",
           {"bridge_version", "bundle_type", "identifier", "name", "register_listener", "remove_listener", "version"}));
  add(Keys("event", bridge::EventCommands()));
  add(Keys("image", families::ImageCommands()));
  add(Keys("menu", families::menu::MenuCommandNames()));
  add(Keys("path", families::PathCommands()));
  add(Keys("resources", families::ResourcesCommands()));
  add(Keys("shell", {"open"}));
  add(Keys("tray", ManifestCommands("core:tray")));
  // The updater's table is a floor above this test's; the build ties its manifest to it.
  add(Keys("updater", {"check", "download", "download_and_install", "install"}));
  // Webview and window are granted in part, so their commands are spelled out here. Reading them
  // from the family's table would also bring in setters such as `set_title`, which nobody is
  // granted.
  add(Keys("webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}));
  add(Keys("window", {"available_monitors",
                      "current_monitor",
                      "cursor_position",
                      "get_all_windows",
                      "inner_position",
                      "inner_size",
                      "internal_toggle_maximize",
                      "is_always_on_top",
                      "is_closable",
                      "is_decorated",
                      "is_enabled",
                      "is_focused",
                      "is_fullscreen",
                      "is_maximizable",
                      "is_maximized",
                      "is_minimizable",
                      "is_minimized",
                      "is_resizable",
                      "is_visible",
                      "monitor_from_point",
                      "outer_position",
                      "outer_size",
                      "primary_monitor",
                      "scale_factor",
                      "theme",
                      "title"}));
  // The lists are appended family by family and the tables have their own order, so the sort is
  // what makes the result comparable element by element. It drops no duplicates: a command listed
  // twice would show up in the count of 93.
  std::sort(all.begin(), all.end());
  return all;
}

// The URL pattern of the one remote grant: the web application's host over https, with any path.
std::string WebAppPattern() { return std::string("https://") + config::deployment::kWebAppHost + "/*"; }

// Compiles a fresh table for each caller. A failure is recorded with EXPECT because ASSERT can
// only return from a void function; the null pointer returned then makes the caller's own
// ASSERT_TRUE end the test before the table is used.
std::shared_ptr<const bridge::PermissionTable> Table() {
  auto table = BuildPermissionTable();
  EXPECT_TRUE(table.ok()) << table.message();
  return table.ok() ? *table : nullptr;
}

bridge::OriginClassifier Classifier() {
  bridge::OriginRules rules;
  rules.served_app_origins = {"bridge://localhost"};
  return *bridge::OriginClassifier::Create(rules);
}

// Compares the source and the compiled table with the same list, so a failure shows whether a key
// is wrong in the source or was lost or reordered in compiling.
TEST(ResolvedTableTest, HoldsTheGrantedKeysInByteOrder) {
  const bridge::PermissionTableSource& source = ResolvedPermissionSource();
  std::vector<std::string> source_keys;
  for (const auto& command : source.allowed) source_keys.emplace_back(command.key);
  std::vector<std::string> expected = ExpectedKeys();
  // Part of the expected list is read from the family tables and grows or shrinks with them. The
  // fixed number makes such a change fail here, so that a new grant is a deliberate edit.
  ASSERT_EQ(expected.size(), 93u);
  EXPECT_EQ(source_keys, expected);

  auto table = Table();
  ASSERT_TRUE(table);
  std::vector<std::string> compiled_keys;
  for (const auto& [key, entries] : table->allowed()) compiled_keys.push_back(key);
  EXPECT_EQ(compiled_keys, expected);
}

// Each grant is tied to the window label `main` and names no web view. The empty web view list
// does not block a call: the authorization tests below pass web view `main` and are granted.
TEST(ResolvedTableTest, EveryKeyHasOneLocalEntryForTheMainWindowExceptShellOpen) {
  auto table = Table();
  ASSERT_TRUE(table);
  for (const auto& [key, entries] : table->allowed()) {
    if (key == "plugin:shell|open") continue;
    ASSERT_EQ(entries.size(), 1u) << key;
    const bridge::ResolvedEntry& e = entries[0];
    EXPECT_EQ(e.context, bridge::ResolvedEntry::Context::kLocal) << key;
    ASSERT_EQ(e.windows.size(), 1u) << key;
    EXPECT_EQ(e.windows[0]->pattern(), "main") << key;
    EXPECT_TRUE(e.webviews.empty()) << key;
    EXPECT_FALSE(e.scope_id.has_value()) << key;
  }
}

// `shell|open` is the only key with two entries, and their order is part of the check: local
// first, remote second.
TEST(ResolvedTableTest, ShellOpenIsGrantedLocallyThenToTheWebAppOrigin) {
  auto table = Table();
  ASSERT_TRUE(table);
  const auto& entries = table->allowed().at("plugin:shell|open");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].context, bridge::ResolvedEntry::Context::kLocal);
  // A local entry carries no URL pattern, so `remote` may be read only after the context or the
  // pointer has been checked.
  EXPECT_EQ(entries[0].remote, nullptr);
  EXPECT_EQ(entries[1].context, bridge::ResolvedEntry::Context::kRemote);
  ASSERT_NE(entries[1].remote, nullptr);
  EXPECT_EQ(entries[1].remote->text, WebAppPattern());
  for (const auto& e : entries) {
    ASSERT_EQ(e.windows.size(), 1u);
    EXPECT_EQ(e.windows[0]->pattern(), "main");
    EXPECT_TRUE(e.webviews.empty());
    EXPECT_FALSE(e.scope_id.has_value());
  }
  // The label pattern `main` is compiled once and shared by every entry.
  EXPECT_EQ(entries[0].windows[0], table->allowed().at("plugin:window|title")[0].windows[0]);
}

// With no denied keys and no scopes, a call is decided by the allowed entries alone. The two
// absent keys show that being a known command is not enough to be granted.
TEST(ResolvedTableTest, NothingIsDeniedScopedOrDeclaredForApplicationCommands) {
  auto table = Table();
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->denied().empty());
  EXPECT_TRUE(table->scopes().empty());
  EXPECT_FALSE(table->app_declares_own_commands());
  EXPECT_EQ(table->allowed().count("plugin:window|set_title"), 0u);  // in the catalog, granted by nobody
  EXPECT_EQ(table->allowed().count("plugin:shell|execute"), 0u);
}

TEST(ResolvedTableTest, TheApplicationContextCarriesTheTable) {
  Result<AppContext> context = BuildAppContext();
  ASSERT_TRUE(context.ok()) << context.message();
  ASSERT_NE(context->permissions, nullptr);
  EXPECT_EQ(context->permissions->allowed().size(), 93u);
}

// Feeds hand-made sources through the same context creation to show that a bad pattern is reported
// as an error naming the pattern and the command, rather than skipped.
TEST(ResolvedTableTest, APatternThatDoesNotCompileFailsContextCreation) {
  constexpr std::string_view kMain[] = {"main"};
  constexpr std::string_view kBadLabel[] = {"main[0"};
  // The URL opens an IPv6 bracket that is never closed, while the label `main` is valid, so only
  // the URL can fail.
  const bridge::EntrySource bad_url[] = {{"https://[::1/*", kMain, {}, std::nullopt}};
  // No URL makes this a local entry, which leaves the unclosed `[` in the label as the only thing
  // that can fail.
  const bridge::EntrySource bad_label[] = {{std::nullopt, kBadLabel, {}, std::nullopt}};
  const bridge::CommandSource url_commands[] = {{"plugin:shell|open", bad_url}};
  const bridge::CommandSource label_commands[] = {{"plugin:shell|open", bad_label}};

  Result<AppContext> with_bad_url = BuildAppContextFrom(config::BuiltinConfig(), {url_commands, {}, {}, {}, false});
  ASSERT_FALSE(with_bad_url.ok());
  // Only the start of the message is compared, so the reason after the last colon may change
  // freely. The label message further down is compared whole, reason included.
  EXPECT_TRUE(
      with_bad_url.message().starts_with("invalid URL pattern `https://[::1/*` for command `plugin:shell|open`: "))
      << with_bad_url.message();

  Result<AppContext> with_bad_label = BuildAppContextFrom(config::BuiltinConfig(), {label_commands, {}, {}, {}, false});
  ASSERT_FALSE(with_bad_label.ok());
  EXPECT_EQ(with_bad_label.message(),
            "invalid label pattern `main[0` for command `plugin:shell|open`: unclosed [ in wildcard pattern");
}

// ---- The catalog ----

TEST(PermissionCatalogTest, HoldsAnAllowAndADenyPermissionPerCommand) {
  struct Family {
    const char* name;
    size_t commands;
    size_t default_members;
  };
  // Per manifest: its name, its number of commands and the size of its default set. `core` has no
  // commands of its own; its nine default members are the default sets of other manifests. The
  // default members of the other rows add up to 93, the number of granted keys.
  const Family families[] = {
      {"core", 0, 9},          {"core:app", 14, 7},     {"core:event", 4, 4},     {"core:image", 5, 5},
      {"core:menu", 22, 22},   {"core:path", 8, 8},     {"core:resources", 1, 1}, {"core:tray", 11, 11},
      {"core:webview", 18, 4}, {"core:window", 76, 26}, {"shell", 5, 1},          {"updater", 4, 4},
  };
  std::span<const Manifest> catalog = PermissionCatalog();
  ASSERT_EQ(catalog.size(), std::size(families));
  size_t total = 0;
  // Rows are matched by position, so the order of the catalog is checked along with its content.
  for (size_t i = 0; i < catalog.size(); ++i) {
    const Manifest& m = catalog[i];
    EXPECT_EQ(m.name, families[i].name);
    EXPECT_EQ(m.permissions.size(), 2 * families[i].commands) << m.name;
    EXPECT_EQ(m.default_set.identifier, "default");
    EXPECT_EQ(m.default_set.description, "");
    EXPECT_EQ(m.default_set.permissions.size(), families[i].default_members) << m.name;
    EXPECT_TRUE(m.sets.empty());
    EXPECT_FALSE(m.global_scope_schema.has_value());
    total += m.permissions.size();
    for (const Permission& p : m.permissions) {
      // allow-<c> allows exactly <c>, deny-<c> denies exactly <c>; nothing else is set.
      const bool allow = p.identifier.starts_with("allow-");
      const auto& commands = allow ? p.allowed_commands : p.denied_commands;
      ASSERT_EQ(commands.size(), 1u) << p.identifier;
      // Identifiers use hyphens where commands use underscores: `inner_size` becomes `inner-size`
      // and is expected in `allow-inner-size` and `deny-inner-size`.
      std::string local(commands[0]);
      std::replace(local.begin(), local.end(), '_', '-');
      EXPECT_EQ(p.identifier, (allow ? "allow-" : "deny-") + local);
      EXPECT_TRUE((allow ? p.denied_commands : p.allowed_commands).empty());
      EXPECT_FALSE(p.description || p.scope_allow || p.scope_deny || p.platforms || p.version) << p.identifier;
    }
  }
  // The command counts above sum to 168, and each command has two permissions, which gives 336.
  EXPECT_EQ(total, 336u);
}

TEST(PermissionCatalogTest, FindsPermissionsAndKeepsDefaultSetOrder) {
  const Manifest* window = FindManifest("core:window");
  ASSERT_NE(window, nullptr);
  const Permission* allow = FindPermission(*window, "allow-inner-size");
  ASSERT_NE(allow, nullptr);
  ASSERT_EQ(allow->allowed_commands.size(), 1u);
  EXPECT_EQ(allow->allowed_commands[0], "inner_size");
  const Permission* deny = FindPermission(*window, "deny-set-title");
  ASSERT_NE(deny, nullptr);
  EXPECT_EQ(deny->denied_commands[0], "set_title");
  // Lookup takes the exact identifier. The command's own spelling, with an underscore, finds
  // nothing and gives null, as an unknown manifest name does below.
  EXPECT_EQ(FindPermission(*window, "allow-inner_size"), nullptr);
  EXPECT_EQ(FindManifest("core:nothing"), nullptr);

  // The default set keeps its declared order. The `core` list below starts with path, event and
  // window, so sorting it would break the comparison.
  EXPECT_EQ(window->default_set.permissions.front(), "allow-get-all-windows");
  EXPECT_EQ(window->default_set.permissions.back(), "allow-internal-toggle-maximize");
  const Manifest* core = FindManifest("core");
  ASSERT_NE(core, nullptr);
  const std::vector<std::string_view> core_default(core->default_set.permissions.begin(),
                                                   core->default_set.permissions.end());
  EXPECT_EQ(core_default,
            (std::vector<std::string_view>{"core:path:default", "core:event:default", "core:window:default",
                                           "core:webview:default", "core:app:default", "core:image:default",
                                           "core:resources:default", "core:menu:default", "core:tray:default"}));
  // Every member of a default set names a permission of its manifest or another set.
  for (const Manifest& m : PermissionCatalog()) {
    for (std::string_view member : m.default_set.permissions) {
      if (member.find(':') != std::string_view::npos) {
        // The manifest name is everything before the last colon: `core:path:default` gives
        // `core:path`. Cutting at the first colon would give `core`, which exists too, and the
        // check would pass for any misspelled family.
        EXPECT_NE(FindManifest(member.substr(0, member.rfind(':'))), nullptr) << member;
      } else {
        EXPECT_NE(FindPermission(m, member), nullptr) << m.name << " " << member;
      }
    }
  }
}

// ---- What the grants mean for pages ----

TEST(ResolvedTableTest, TheWebApplicationMayCallOnlyTheLinkOpener) {
  auto table = Table();
  ASSERT_TRUE(table);
  const bridge::OriginClass web_app = Classifier().Classify(std::string("https://") + config::deployment::kWebAppHost);
  ASSERT_TRUE(web_app.is_remote());
  std::vector<std::string> granted;
  // Tries every key the table allows, so a remote entry added to another key by mistake appears in
  // `granted` and fails the comparison at the end.
  for (const std::string& key : ExpectedKeys()) {
    Result<bridge::Grants> grants = bridge::Authorize(table, key, "main", "main", web_app);
    if (grants.ok()) {
      granted.push_back(key);
      // The key has two entries, but only the one that matches the caller's origin is returned;
      // the local entry is left out.
      ASSERT_EQ(grants->entries().size(), 1u);
      EXPECT_EQ(grants->entries()[0].context, bridge::ResolvedEntry::Context::kRemote);
    } else {
      EXPECT_EQ(grants.message(), "Command " + key + " not allowed by ACL");
    }
  }
  EXPECT_EQ(granted, std::vector<std::string>{"plugin:shell|open"});
}

TEST(ResolvedTableTest, TheApplicationsOwnPagesMayCallEveryGrantedKeyInTheMainWindowOnly) {
  auto table = Table();
  ASSERT_TRUE(table);
  const bridge::OriginClass local = Classifier().Classify(std::string_view("bridge://localhost"));
  ASSERT_TRUE(local.is_local());
  for (const std::string& key : ExpectedKeys()) {
    Result<bridge::Grants> grants = bridge::Authorize(table, key, "main", "main", local);
    ASSERT_TRUE(grants.ok()) << key;
    // One entry holds for `shell|open` as well: its remote entry does not match a local page.
    ASSERT_EQ(grants->entries().size(), 1u) << key;
    EXPECT_EQ(grants->entries()[0].context, bridge::ResolvedEntry::Context::kLocal);
    // Another window gets nothing, whatever its origin.
    EXPECT_FALSE(bridge::Authorize(table, key, "settings", "main", local).ok()) << key;
  }
  // A key that is missing from the table is refused with the same text as a key whose entries do
  // not match the caller.
  EXPECT_EQ(bridge::Authorize(table, "plugin:window|set_title", "main", "main", local).message(),
            "Command plugin:window|set_title not allowed by ACL");
}

}  // namespace
}  // namespace orvane::app
