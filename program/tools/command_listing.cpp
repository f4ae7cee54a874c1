// Build-time listing of the program's command modules, for the comparison with
// the permission manifests (tools/command_check.py).
//
//   command_listing OUT.json
//     Writes {"modules": {"<manifest>": ["<command>", ...], ...},
//             "without_module": ["<manifest>", ...]}: the names each module's
//     command table holds, and the manifests no module answers. Exit status 1
//     (with the reason on standard error) when the listing cannot be made.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "program/module_commands.h"

int main(int argc, char** argv) {
  using namespace orvane;
  if (argc != 2) {
    std::cerr << "usage: command_listing OUT.json\n";
    return 2;
  }
  Result<std::vector<program::ModuleCommands>> modules = program::ProgramModuleCommands();
  if (!modules.ok()) {
    std::cerr << "command listing: " << modules.message() << "\n";
    return 1;
  }
  // Kept as a list of pairs, not an object, so a manifest name given twice
  // reaches the check instead of one entry silently replacing the other.
  nlohmann::ordered_json listing;
  listing["modules"] = nlohmann::ordered_json::array();
  for (const program::ModuleCommands& m : *modules) {
    listing["modules"].push_back({{"manifest", m.manifest}, {"commands", m.commands}});
  }
  listing["without_module"] = nlohmann::ordered_json::array();
  for (std::string_view name : program::kManifestsWithoutModule) listing["without_module"].push_back(name);

  const std::string path = argv[1];
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << listing.dump(1) << "\n";
    if (!out.flush()) {
      std::cerr << "command listing: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::cerr << "command listing: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
