#pragma once
// The `event` command family, on the event system of the application:
//   listen    event: event name, target: event target, handler: callback id -> the new event id
//   unlisten  event: event name, eventId: event id                         -> null
//   emit      event: event name, payload: any JSON (optional, null)        -> null
//   emit_to   target: event target, event: event name, payload (optional)  -> null
// Arguments are read in the order listed; a bad one fails with the shared
// "invalid args" text, an invalid name with kEventNameReason as the reason.
// Listening registers in the web view that sent the request. The family's
// page script defines `__BRIDGE_EVENT_PLUGIN_INTERNALS__`.

#include <memory>
#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "bridge/events/event_system.h"

namespace orvane::bridge {

// The command names the family answers.
const std::vector<std::string>& EventCommands();

bridge::CommandModule EventFamily(const std::shared_ptr<EventSystem>& events);

}  // namespace orvane::bridge
