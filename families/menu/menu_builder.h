#pragma once
// Building menu objects from decoded arguments: nested payloads become new
// objects, pairs are looked up in the calling web view's resource table, image
// arguments become checked icons, accelerator texts are parsed. Nothing is
// stored anywhere until every part has been built, so a failure leaves no trace.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/transport/channel.h"
#include "families/image/image.h"
#include "families/menu/menu_arguments.h"
#include "families/menu/menu_backend.h"
#include "families/menu/menu_node.h"
#include "host/resource_table.h"
#include "support/result.h"

namespace orvane::families::menu {

inline constexpr char kDefaultWindowMenuId[] = "__bridge_window_menu__";
inline constexpr char kDefaultHelpMenuId[] = "__bridge_help_menu__";

// What building needs from the command's surroundings.
struct BuildEnvironment {
  const host::ResourceTable& table;  // the calling web view's
  bridge::ChannelRoute route;
  std::string webview_label;            // where nested handlers' channels go
  MenuBackend& backend;                 // makes the native icons
  std::function<std::string()> new_id;  // an id for an object created without one
};

// The object under `rid` if it has `kind`; otherwise "The resource id <rid> is invalid.".
Result<std::shared_ptr<MenuNode>> LookUpObject(const host::ResourceTable& table, host::ResourceId rid, MenuKind kind);

// An icon from an image argument: the image it names, its byte count checked
// against its size, and the toolkit able to show it.
Result<std::shared_ptr<const Image>> IconFromArgument(const nlohmann::json& argument, const BuildEnvironment& env);

// A new object of `fields.kind`; `handler` receives its id when it is activated.
Result<std::shared_ptr<MenuNode>> BuildObject(const ItemOptions& fields, std::optional<bridge::Channel> handler,
                                              const BuildEnvironment& env);

// The objects `entries` name or describe, in order.
Result<std::vector<std::shared_ptr<MenuNode>>> ResolveEntries(const std::vector<ItemEntry>& entries,
                                                              const BuildEnvironment& env);

// The default menu: submenus "File", "Edit", "Window" (kDefaultWindowMenuId)
// and "Help" (kDefaultHelpMenuId), whose About item names the package.
std::shared_ptr<MenuNode> BuildDefaultMenu(const std::string& package_name, const std::string& package_version,
                                           const std::function<std::string()>& new_id);

}  // namespace orvane::families::menu
