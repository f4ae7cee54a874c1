/*
 * Lists the program's commands module by module: first those of the registered plugins, then those
 * of the built-in families under a "core:" prefix. The plugins are collected by running the
 * program's own registration on a local builder.
 */
#include "program/module_commands.h"

#include <functional>
#include <map>

#include "app/builder.h"
#include "bridge/events/event_family.h"
#include "families/image/image_family.h"
#include "families/image/resources_family.h"
#include "families/menu/menu_family.h"
#include "families/path/path_family.h"
#include "families/window/app_family.h"
#include "families/window/webview_family.h"
#include "families/window/window_family.h"
#include "program/program.h"

namespace orvane::program {

Result<std::vector<ModuleCommands>> ProgramModuleCommands() {
  std::vector<ModuleCommands> out;
  app::AppBuilder builder;
  ThisProgram().register_plugins(builder);
  for (const app::Plugin& plugin : builder.plugins()) out.push_back({plugin.name, plugin.commands});

  using Names = std::function<std::vector<std::string>()>;
  // Maps each family name to the function that lists its commands; a function runs only when its
  // family is reached below.
  const std::map<std::string_view, Names> families = {
      {"path", families::PathCommands},     {"event", bridge::EventCommands},
      {"window", families::WindowCommands}, {"webview", families::WebviewCommands},
      {"app", families::AppCommands},       {"resources", families::ResourcesCommands},
      {"image", families::ImageCommands},   {"menu", families::menu::MenuCommandNames},
  };
  // kBuiltinFamilyOrder sets the output order, not the map, which sorts by name. A family listed
  // there without an entry here fails the whole call.
  for (std::string_view family : kBuiltinFamilyOrder) {
    auto names = families.find(family);
    if (names == families.end()) return Error("the built-in family `" + std::string(family) + "` has no command table");
    out.push_back({"core:" + std::string(family), names->second()});
  }
  return out;
}

}  // namespace orvane::program
