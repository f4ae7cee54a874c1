/*
 * Turns the event commands of a page into calls on a shared EventSystem. The handler built by
 * EventFamily finds a function by name in a static table; that function reads its arguments one by
 * one, stopping at the first bad one, then makes one call and returns JSON. Only the handler talks
 * to the responder; the command functions just return a value or an error.
 */
#include "bridge/events/event_family.h"

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/events/event_name.h"
#include "bridge/events/event_scripts.h"
#include "bridge/invoke.h"
#include "support/json_fields.h"

namespace orvane::bridge {
namespace {

Result<std::string> EventNameArgument(const Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(std::string name, ReadArgument(invoke, "event", json_fields::ReadString));
  // Runs after the string reader, so a non-string event carries the reader's reason, while `my
  // event`, with its space, carries kEventNameReason. An empty name passes.
  if (!IsValidEventName(name)) return Error(InvalidArgsText("event", invoke.command, kEventNameReason));
  return name;
}

Result<EventTarget> TargetArgument(const Invoke& invoke) { return ReadArgument(invoke, "target", ParseEventTarget); }

Result<std::uint32_t> U32Argument(const Invoke& invoke, std::string_view name) {
  return ReadArgument(invoke, name, json_fields::ReadU32);
}

Result<nlohmann::json> PayloadArgument(const Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(std::optional<nlohmann::json> payload, ReadOptionalArgument(invoke, "payload", AnyValue));
  // Absent and JSON null both come back as nullopt from ReadOptionalArgument, and both are emitted
  // as JSON null.
  return payload ? std::move(*payload) : nlohmann::json();
}

// `restore` (an event id, optional): the page's script for documents brought
// back from the back/forward cache asks for one of its listeners back.
Result<nlohmann::json> Listen(EventSystem& events, const Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(std::string event, EventNameArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(EventTarget target, TargetArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(std::uint32_t handler, U32Argument(invoke, "handler"));
  ORVANE_ASSIGN_OR_RETURN(std::optional<std::uint32_t> restore,
                          ReadOptionalArgument(invoke, "restore", json_fields::ReadU32));
  // Tests presence, not value, so id 0 is a restore too. The target must still parse but is not
  // passed on, and the reply repeats the id asked for.
  if (restore) {
    ORVANE_RETURN_IF_ERROR(events.Restore(invoke.webview.label, event, *restore, handler));
    return nlohmann::json(*restore);
  }
  // The label comes from the invoke rather than from an argument, so a page cannot name another
  // web view to register in.
  ORVANE_ASSIGN_OR_RETURN(EventId id, events.Listen(invoke.webview.label, event, target, handler));
  return nlohmann::json(id);
}

Result<nlohmann::json> Unlisten(EventSystem& events, const Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(std::string event, EventNameArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(std::uint32_t id, U32Argument(invoke, "eventId"));
  ORVANE_RETURN_IF_ERROR(events.Unlisten(invoke.webview.label, event, id));
  return nlohmann::json();
}

Result<nlohmann::json> Emit(EventSystem& events, const Invoke& invoke) {
  ORVANE_ASSIGN_OR_RETURN(std::string event, EventNameArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(nlohmann::json payload, PayloadArgument(invoke));
  ORVANE_RETURN_IF_ERROR(events.Emit(event, payload));
  return nlohmann::json();
}

Result<nlohmann::json> EmitTo(EventSystem& events, const Invoke& invoke) {
  // Read before the event name, so when both are bad the target's error is the one reported.
  ORVANE_ASSIGN_OR_RETURN(EventTarget target, TargetArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(std::string event, EventNameArgument(invoke));
  ORVANE_ASSIGN_OR_RETURN(nlohmann::json payload, PayloadArgument(invoke));
  ORVANE_RETURN_IF_ERROR(events.EmitTo(target, event, payload));
  return nlohmann::json();
}

using EventCommand = Result<nlohmann::json> (*)(EventSystem&, const Invoke&);

// Every command of the family, once.
const CommandTable<EventCommand>& Commands() {
  // Allocated once and never deleted, so the table stays usable during static destruction and the
  // pointers Find returns stay valid.
  static const auto* table = new CommandTable<EventCommand>({
      {"listen", Listen},
      {"unlisten", Unlisten},
      {"emit", Emit},
      {"emit_to", EmitTo},
  });
  return *table;
}

}  // namespace

const std::vector<std::string>& EventCommands() {
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

bridge::CommandModule EventFamily(const std::shared_ptr<EventSystem>& events) {
  bridge::CommandModule family;
  family.name = "event";
  family.script = bridge::ModuleScript{EventPluginScript(), true};
  family.commands = EventCommands();
  // The captured shared_ptr keeps the event system alive as long as the handler or a copy of it
  // exists.
  family.handler = [events](Invoke& invoke) {
    const EventCommand* run = Commands().Find(invoke.command);
    if (!run) return false;
    Result<nlohmann::json> reply = (*run)(*events, invoke);
    if (reply.ok()) {
      invoke.responder.Resolve(*reply);
    } else {
      invoke.responder.Reject(reply.message());
    }
    return true;
  };
  return family;
}

}  // namespace orvane::bridge
