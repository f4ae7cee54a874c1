#include "families/path/path_family.h"

#include <memory>
#include <vector>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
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

using PathCommand = std::function<Result<json>(const bridge::Invoke&, const PathEnvironment&)>;

// A command on one `path` argument.
PathCommand OnPath(Result<json> (*run)(const bridge::Invoke&, const std::string&)) {
  return [run](const bridge::Invoke& invoke, const PathEnvironment&) -> Result<json> {
    ORVANE_ASSIGN_OR_RETURN(std::string path, bridge::ReadArgument(invoke, "path", ReadString));
    return run(invoke, path);
  };
}

Result<json> TextOrError(Result<std::string> text) {
  if (!text.ok()) return text.error();
  return json(std::move(text).value());
}

// Every command of the family, once.
const bridge::CommandTable<PathCommand>& Commands() {
  static const auto* table = new bridge::CommandTable<PathCommand>({
      {"resolve_directory", ResolveDirectoryCommand},
      {"resolve", ResolveCommand},
      {"normalize", OnPath([](const bridge::Invoke&, const std::string& path) -> Result<json> {
         return json(wp::Normalize(path));
       })},
      {"join",
       [](const bridge::Invoke& invoke, const PathEnvironment&) -> Result<json> {
         ORVANE_ASSIGN_OR_RETURN(std::vector<std::string> paths, bridge::ReadArgument(invoke, "paths", ReadStringList));
         return json(wp::Join(paths));
       }},
      {"dirname", OnPath([](const bridge::Invoke&, const std::string& path) -> Result<json> {
         return TextOrError(wp::Dirname(path));
       })},
      {"extname", OnPath([](const bridge::Invoke&, const std::string& path) -> Result<json> {
         return TextOrError(wp::Extname(path));
       })},
      {"basename", OnPath([](const bridge::Invoke& invoke, const std::string& path) -> Result<json> {
         ORVANE_ASSIGN_OR_RETURN(std::optional<std::string> ext,
                                 bridge::ReadOptionalArgument(invoke, "ext", ReadString));
         return TextOrError(ext ? wp::Basename(path, *ext) : wp::Basename(path));
       })},
      {"is_absolute", OnPath([](const bridge::Invoke&, const std::string& path) -> Result<json> {
         return json(wp::IsAbsolute(path));
       })},
  });
  return *table;
}

}  // namespace

PathEnvironment PlatformPathEnvironment(std::string identifier) {
  return PathEnvironment{std::move(identifier), PlatformFolders(), CurrentDirForPages};
}

const std::vector<std::string>& PathCommands() {
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

bridge::CommandModule PathFamily(PathEnvironment environment) {
  bridge::CommandModule family;
  family.name = "path";
  family.script = bridge::ModuleScript{std::string(embedded::kPathPluginJs, embedded::kPathPluginJs_size), true};
  family.commands = PathCommands();
  auto env = std::make_shared<const PathEnvironment>(std::move(environment));
  family.handler = [env](bridge::Invoke& invoke) {
    const PathCommand* run = Commands().Find(invoke.command);
    if (!run) return false;
    bridge::Answer(invoke, (*run)(invoke, *env));
    return true;
  };
  return family;
}

}  // namespace orvane::families
