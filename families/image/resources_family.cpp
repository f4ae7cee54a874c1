#include "families/image/resources_family.h"

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/invoke.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

using ResourcesCommand = Result<nlohmann::json> (*)(const bridge::Invoke&, host::ResourceTables&);

// Every command of the family, once.
const bridge::CommandTable<ResourcesCommand>& Commands() {
  static const auto* table = new bridge::CommandTable<ResourcesCommand>({
      {"close",
       [](const bridge::Invoke& invoke, host::ResourceTables& tables) -> Result<nlohmann::json> {
         ORVANE_ASSIGN_OR_RETURN(host::ResourceId rid, bridge::ReadArgument(invoke, "rid", json_fields::ReadU32));
         ORVANE_RETURN_IF_ERROR(tables.Close(invoke.webview.label, invoke.webview.window_label, rid));
         return nlohmann::json(nullptr);
       }},
  });
  return *table;
}

}  // namespace

const std::vector<std::string>& ResourcesCommands() {
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

bridge::CommandModule ResourcesFamily(const std::shared_ptr<host::ResourceTables>& tables) {
  bridge::CommandModule family;
  family.name = "resources";
  family.commands = ResourcesCommands();
  family.handler = [tables](bridge::Invoke& invoke) {
    const ResourcesCommand* run = Commands().Find(invoke.command);
    if (!run) return false;
    bridge::Answer(invoke, (*run)(invoke, *tables));
    return true;
  };
  return family;
}

}  // namespace orvane::families
