/*
 * Serves the image commands of a page. The handler first checks the command name against the
 * family's list and returns false for a foreign one without replying; RunCommand then answers each
 * accepted command once, with a result or an error text. Images live in the table of the calling
 * web view, found by its label, so an id from another view's table is not looked up there.
 */
#include "families/image/image_family.h"

#include <algorithm>

#include "bridge/command_args.h"
#include "bridge/invoke.h"
#include "families/image/image.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

using json_fields::ReadBytes;
using json_fields::ReadU32;
using nlohmann::json;

// Expects a name from the family's list: whatever is not matched by the first three branches is
// taken as `rgba` or `size`.
void RunCommand(const bridge::Invoke& invoke, host::ResourceTables& tables) {
  const std::string& command = invoke.command;
  auto reject = [&](const Error& error) { invoke.responder.Reject(error.message); };

  if (command == "new") {
    auto rgba = bridge::ReadArgument(invoke, "rgba", ReadBytes);
    if (!rgba.ok()) return reject(rgba.error());
    auto width = bridge::ReadArgument(invoke, "width", ReadU32);
    if (!width.ok()) return reject(width.error());
    auto height = bridge::ReadArgument(invoke, "height", ReadU32);
    if (!height.ok()) return reject(height.error());
    auto image = std::make_shared<Image>(std::move(rgba).value(), *width, *height);
    invoke.responder.Resolve(json(tables.Webview(invoke.webview.label)->Add(std::move(image))));
    return;
  }
  if (command == "from_bytes") {
    auto bytes = bridge::ReadArgument(invoke, "bytes", ReadBytes);
    // The argument is read even though the command is refused, so a missing or malformed one gets
    // its own error before the general refusal.
    return reject(bytes.ok() ? Error(std::string(kImageFromBytesRefusal)) : bytes.error());
  }
  if (command == "from_path") {
    auto path = bridge::ReadArgument(invoke, "path", json_fields::ReadString);
    return reject(path.ok() ? Error(std::string(kImageFromPathRefusal)) : path.error());
  }
  // rgba, size
  auto rid = bridge::ReadArgument(invoke, "rid", ReadU32);
  if (!rid.ok()) return reject(rid.error());
  auto image = tables.Webview(invoke.webview.label)->Get<Image>(*rid);
  if (!image.ok()) return reject(image.error());
  if (command == "rgba") {
    // The pixels go out as ready-made JSON text, which avoids building one JSON value per byte.
    invoke.responder.Respond(bridge::InvokeResponse::OkJson(RgbaJsonText(**image)));
  } else {
    invoke.responder.Resolve(SizeJson(**image));
  }
}

}  // namespace

bridge::CommandModule ImageFamily(const std::shared_ptr<host::ResourceTables>& tables) {
  bridge::CommandModule family;
  family.name = "image";
  family.commands = {"new", "from_bytes", "from_path", "rgba", "size"};
  // The handler owns a copy of the names and a share of the tables, as it outlives this function's
  // locals.
  family.handler = [tables, commands = family.commands](bridge::Invoke& invoke) {
    if (std::find(commands.begin(), commands.end(), invoke.command) == commands.end()) return false;
    RunCommand(invoke, *tables);
    return true;
  };
  return family;
}

}  // namespace orvane::families
