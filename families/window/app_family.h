#pragma once
// The `app` command family: the application's identity (package name and
// version, the host framework's version, the identifier, the kind of package
// the program belongs to) and page listeners for application events.
//
// `register_listener` keeps (web view, event, channel id) records and
// `remove_listener` drops them; this application raises no event for them, so
// nothing is ever sent through those channels. Any event name is accepted.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/command_module.h"
#include "config/appearance.h"
#include "config/bundle_type.h"
#include "config/config.h"
#include "engine/web_view_creation.h"
#include "host/resource_table.h"
#include "support/result.h"

namespace orvane::families {

// The version of the host framework this bridge speaks for.
inline constexpr char kBridgeVersion[] = "2.10.3";

// Page listeners of application events. Thread-safe.
class AppListeners {
 public:
  void Register(const std::string& webview, const std::string& event, std::uint32_t channel);
  // Removing a record that is not there changes nothing.
  void Remove(const std::string& webview, const std::string& event, std::uint32_t channel);
  bool Has(const std::string& webview, const std::string& event, std::uint32_t channel) const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::tuple<std::string, std::string, std::uint32_t>> records_;  // guarded by mutex_
};

struct AppFamilyParts {
  std::string name;        // package name
  std::string version;     // package version
  std::string identifier;  // application identifier
  std::optional<config::BundleType> bundle_type;
  std::shared_ptr<AppListeners> listeners;
  // `default_window_icon` puts a copy of this icon in the calling web view's table.
  engine::WindowIcon icon;
  std::shared_ptr<host::ResourceTables> resources;
  // `set_app_theme`: every window follows `theme`, or the system's when nullopt.
  // May be called on any thread.
  std::function<Status(std::optional<config::Theme>)> set_theme;
};

// The command names the family answers.
const std::vector<std::string>& AppCommands();

bridge::CommandModule AppFamily(AppFamilyParts parts);

}  // namespace orvane::families
