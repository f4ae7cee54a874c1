/*
 * Lets a page release an object by its id. The handler returns false, without replying, for a
 * command other than `close`; for `close` it replies exactly once and returns true, even when the
 * id is bad, because true means handled, not succeeded.
 */
#include "families/image/resources_family.h"

#include "bridge/command_args.h"
#include "bridge/invoke.h"
#include "support/json_fields.h"

namespace orvane::families {

bridge::CommandModule ResourcesFamily(const std::shared_ptr<host::ResourceTables>& tables) {
  bridge::CommandModule family;
  family.name = "resources";
  family.commands = {"close"};
  family.handler = [tables](bridge::Invoke& invoke) {
    if (invoke.command != "close") return false;
    auto rid = bridge::ReadArgument(invoke, "rid", json_fields::ReadU32);
    if (!rid.ok()) {
      invoke.responder.Reject(rid.message());
      return true;
    }
    Status closed = tables->Close(invoke.webview.label, invoke.webview.window_label, *rid);
    if (closed.ok()) {
      invoke.responder.Resolve(nullptr);
    } else {
      invoke.responder.Reject(closed.message());
    }
    return true;
  };
  return family;
}

}  // namespace orvane::families
