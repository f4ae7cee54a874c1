/*
 * Answers page commands that store raw pixels as an image and read its pixels or size back. The
 * module's handler finds a command in a fixed table and runs its function, which reads the
 * arguments and replies through the invoke's responder. `new` puts the image in the resource table
 * of the calling web view and returns its id; `rgba` and `size` look that id up in the same view's
 * table.
 */
#include "families/image/image_family.h"

#include <memory>
#include <vector>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/invoke.h"
#include "families/image/image.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

using json_fields::ReadBytes;
using json_fields::ReadU32;
using nlohmann::json;

// A command answers through the invoke's responder: `rgba` sends its bytes as
// prepared JSON text instead of a value.
using ImageCommand = void (*)(const bridge::Invoke&, host::ResourceTables&);

// Returns void so that a command can answer and leave in one `return Reject(...)`.
void Reject(const bridge::Invoke& invoke, const Error& error) { invoke.responder.Reject(error.message); }

// The image under the `rid` argument, or null once the failure is answered.
std::shared_ptr<Image> ImageArgument(const bridge::Invoke& invoke, host::ResourceTables& tables) {
  auto rid = bridge::ReadArgument(invoke, "rid", ReadU32);
  if (!rid.ok()) {
    Reject(invoke, rid.error());
    return nullptr;
  }
  // The table is chosen by the caller's label, so the id is not searched for in other web views'
  // tables. A failed lookup is answered with the table's own error.
  auto image = tables.Webview(invoke.webview.label)->Get<Image>(*rid);
  if (!image.ok()) {
    Reject(invoke, image.error());
    return nullptr;
  }
  return *image;
}

// Every command of the family, once.
const bridge::CommandTable<ImageCommand>& Commands() {
  // Built on first use and deliberately never freed, so references to it stay valid even during
  // program exit.
  static const auto* table = new bridge::CommandTable<ImageCommand>({
      {"new",
       [](const bridge::Invoke& invoke, host::ResourceTables& tables) {
         // Arguments are read in turn and the first bad one ends the command, so a page gets one
         // answer and no image is stored.
         auto rgba = bridge::ReadArgument(invoke, "rgba", ReadBytes);
         if (!rgba.ok()) return Reject(invoke, rgba.error());
         auto width = bridge::ReadArgument(invoke, "width", ReadU32);
         if (!width.ok()) return Reject(invoke, width.error());
         auto height = bridge::ReadArgument(invoke, "height", ReadU32);
         if (!height.ok()) return Reject(invoke, height.error());
         auto image = std::make_shared<Image>(std::move(rgba).value(), *width, *height);
         // The reply is the id that Add returns, which the page later passes as `rid`.
         invoke.responder.Resolve(json(tables.Webview(invoke.webview.label)->Add(std::move(image))));
       }},
      {"from_bytes",
       [](const bridge::Invoke& invoke, host::ResourceTables&) {
         auto bytes = bridge::ReadArgument(invoke, "bytes", ReadBytes);
         // The argument is still checked first: a malformed `bytes` gets its own error, and
         // well-formed bytes get the refusal.
         Reject(invoke, bytes.ok() ? Error(std::string(kImageFromBytesRefusal)) : bytes.error());
       }},
      {"from_path",
       [](const bridge::Invoke& invoke, host::ResourceTables&) {
         auto path = bridge::ReadArgument(invoke, "path", json_fields::ReadString);
         Reject(invoke, path.ok() ? Error(std::string(kImageFromPathRefusal)) : path.error());
       }},
      {"rgba",
       [](const bridge::Invoke& invoke, host::ResourceTables& tables) {
         if (auto image = ImageArgument(invoke, tables)) {
           // Sent as finished JSON text, which spares a JSON value per byte: a 1000 x 1000 image
           // has 4,000,000 numbers.
           invoke.responder.Respond(bridge::InvokeResponse::OkJson(RgbaJsonText(*image)));
         }
       }},
      {"size",
       [](const bridge::Invoke& invoke, host::ResourceTables& tables) {
         if (auto image = ImageArgument(invoke, tables)) invoke.responder.Resolve(SizeJson(*image));
       }},
  });
  return *table;
}

}  // namespace

const std::vector<std::string>& ImageCommands() {
  // Taken from the command table, so a command added there is also listed here.
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

bridge::CommandModule ImageFamily(const std::shared_ptr<host::ResourceTables>& tables) {
  bridge::CommandModule family;
  family.name = "image";
  family.commands = ImageCommands();
  // The captured shared pointer keeps the tables alive as long as the handler exists.
  family.handler = [tables](bridge::Invoke& invoke) {
    const ImageCommand* run = Commands().Find(invoke.command);
    // False means the name is not in this family. A known command returns true even when it
    // answered with a rejection.
    if (!run) return false;
    (*run)(invoke, *tables);
    return true;
  };
  return family;
}

}  // namespace orvane::families
