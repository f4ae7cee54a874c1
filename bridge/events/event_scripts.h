#pragma once
// The scripts the event system evaluates in a page. Every value goes in as
// JSON through the one escaping function of the bridge.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/events/event_target.h"
#include "support/result.h"

namespace orvane::bridge {

// Records listener `event_id` of `event` with its target and handler callback
// in the page's listener object (created when missing).
Result<std::string> ListenerRegistrationScript(std::string_view event, std::uint32_t event_id,
                                               const EventTarget& target, std::uint32_t handler);

// Runs the page's delivery function for listeners `ids` of `event`:
//   (function () { const fn = window['__internal_unstable_listeners_function_id__'];
//   fn && fn({event: 'NAME', payload: T}, IDS) })()
// `event` must be a valid event name (it is written between single quotes).
std::string EventDeliveryScript(std::string_view event, const nlohmann::json& payload,
                                const std::vector<std::uint32_t>& ids);

// The event family's page script (`__BRIDGE_EVENT_PLUGIN_INTERNALS__`).
std::string EventPluginScript();

}  // namespace orvane::bridge
