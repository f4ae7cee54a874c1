#pragma once
// The `path` command family: well-known folders and path arithmetic with
// Windows rules (families/path/windows_path.h), all answered at once on the calling
// thread. Commands and their arguments:
//   resolve_directory  directory: 1-23, path: optional text without ".."  -> text
//   resolve            paths: texts                                      -> text
//   normalize          path                                              -> text
//   join               paths: texts                                      -> text
//   dirname            path                                              -> text
//   extname            path                                              -> text
//   basename           path, ext: optional text                          -> text
//   is_absolute        path                                              -> boolean
// Its page script gives the page API the separator "\" and the delimiter ";".

#include <functional>
#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "families/path/base_directory.h"
#include "support/result.h"

namespace orvane::families {

// What the family reads from the machine.
struct PathEnvironment {
  std::string identifier;  // the application identifier, for the App* folders
  FolderSource folders;
  std::function<Result<std::string>()> current_dir;  // in page form; fails with its full text
};

// The machine's own folders and current directory (families/path/page_folders.h).
PathEnvironment PlatformPathEnvironment(std::string identifier);

// The command names the family answers.
const std::vector<std::string>& PathCommands();

bridge::CommandModule PathFamily(PathEnvironment environment);

}  // namespace orvane::families
