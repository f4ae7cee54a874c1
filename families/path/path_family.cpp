/*
 * Answers path commands sent by pages and packs them into a command module. The module's handler
 * checks the command name, RunCommand reads the arguments and calls the path functions, and the
 * result or error goes back through bridge::Answer. Folders and the current directory come from a
 * PathEnvironment passed in by the caller, so the commands themselves don't touch the platform.
 * That environment is shared and constant once the module is built.
 */
#include "families/path/path_family.h"

#include <algorithm>
#include <memory>

#include "bridge/command_args.h"
#include "bridge/invoke.h"
#include "families/family_scripts_js.h"
#include "families/path/page_folders.h"
#include "families/path/windows_path.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

namespace wp = windows_path;
using json_fields::ReadString;
using json_fields::ReadStringList;
using nlohmann::json;

// The `path` of `resolve_directory`: a text without ".." components.
Result<std::string> ReadSubPath(const json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::string path, ReadString(value));
  ORVANE_RETURN_IF_ERROR(CheckNoTraversal(path));
  return path;
}

Result<json> ResolveDirectoryCommand(const bridge::Invoke& invoke, const PathEnvironment& env) {
  ORVANE_ASSIGN_OR_RETURN(BaseDirectory directory, bridge::ReadArgument(invoke, "directory", ReadBaseDirectory));
  ORVANE_ASSIGN_OR_RETURN(std::optional<std::string> path, bridge::ReadOptionalArgument(invoke, "path", ReadSubPath));
  ORVANE_ASSIGN_OR_RETURN(std::string folder, ResolveDirectory(directory, path, env.identifier, env.folders));
  return json(std::move(folder));
}

Result<json> ResolveCommand(const bridge::Invoke& invoke, const PathEnvironment& env) {
  ORVANE_ASSIGN_OR_RETURN(std::vector<std::string> paths, bridge::ReadArgument(invoke, "paths", ReadStringList));
  // Asked for on each call, so a later change of the directory is seen, and after `paths` is read,
  // so a bad argument is reported first.
  ORVANE_ASSIGN_OR_RETURN(std::string current_dir, env.current_dir());
  return json(wp::Resolve(current_dir, paths));
}

// Expects a name from the list in PathFamily. The last branch takes whatever is left as
// `basename`, so a name added to the list without a branch here would be answered as one.
Result<json> RunCommand(const bridge::Invoke& invoke, const PathEnvironment& env) {
  const std::string& command = invoke.command;
  if (command == "resolve_directory") return ResolveDirectoryCommand(invoke, env);
  if (command == "resolve") return ResolveCommand(invoke, env);
  if (command == "join") {
    ORVANE_ASSIGN_OR_RETURN(std::vector<std::string> paths, bridge::ReadArgument(invoke, "paths", ReadStringList));
    return json(wp::Join(paths));
  }
  ORVANE_ASSIGN_OR_RETURN(std::string path, bridge::ReadArgument(invoke, "path", ReadString));
  if (command == "normalize") return json(wp::Normalize(path));
  if (command == "is_absolute") return json(wp::IsAbsolute(path));
  // A placeholder that each branch below replaces; these three commands can fail on the path
  // itself, unlike `normalize` and `is_absolute`.
  Result<std::string> text = Error(std::string());
  if (command == "dirname") {
    text = wp::Dirname(path);
  } else if (command == "extname") {
    text = wp::Extname(path);
  } else {  // basename
    ORVANE_ASSIGN_OR_RETURN(std::optional<std::string> ext, bridge::ReadOptionalArgument(invoke, "ext", ReadString));
    text = ext ? wp::Basename(path, *ext) : wp::Basename(path);
  }
  if (!text.ok()) return text.error();
  return json(std::move(text).value());
}

}  // namespace

PathEnvironment PlatformPathEnvironment(std::string identifier) {
  return PathEnvironment{std::move(identifier), PlatformFolders(), CurrentDirForPages};
}

bridge::CommandModule PathFamily(PathEnvironment environment) {
  bridge::CommandModule family;
  family.name = "path";
  family.script = bridge::ModuleScript{std::string(embedded::kPathPluginJs, embedded::kPathPluginJs_size), true};
  family.commands = {"resolve_directory", "resolve", "normalize", "join",
                     "dirname",           "extname", "basename",  "is_absolute"};
  auto env = std::make_shared<const PathEnvironment>(std::move(environment));
  // The list is copied into the handler, which outlives the local `family`, so `commands` has to
  // be filled before this line. An unknown name returns false and leaves the invoke unanswered.
  family.handler = [env, commands = family.commands](bridge::Invoke& invoke) {
    if (std::find(commands.begin(), commands.end(), invoke.command) == commands.end()) return false;
    bridge::Answer(invoke, RunCommand(invoke, *env));
    return true;
  };
  return family;
}

}  // namespace orvane::families
