#pragma once
// The `image` command family: images held in the calling web view's resource
// table.
//   new         rgba: bytes, width, height: u32  -> the image's rid
//   rgba        rid                              -> the pixels as an array of numbers
//   size        rid                              -> {"width", "height"}
//   from_bytes  bytes                            -> always refused: no image decoder in this build
//   from_path   path                             -> always refused, as from_bytes

#include <memory>
#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "host/resource_table.h"

namespace orvane::families {

// The command names the family answers.
const std::vector<std::string>& ImageCommands();

bridge::CommandModule ImageFamily(const std::shared_ptr<host::ResourceTables>& tables);

}  // namespace orvane::families
