#pragma once
// The host's record of page listeners: per web view label, per event name, the
// list of (event id, target) in registration order. The page keeps the
// handlers; the host keeps what it needs to choose which ids an emit reaches.
//
// Thread-safe: one lock, held only for one map operation; selections are
// copies, so deliveries run without it.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/events/event_target.h"

namespace orvane::bridge {

using EventId = std::uint32_t;

// The listener ids of one web view that an emit reaches.
struct EventSelection {
  std::string webview_label;
  std::vector<EventId> ids;  // in registration order
  bool operator==(const EventSelection&) const = default;
};

class EventListenerRegistry {
 public:
  void Add(std::string_view webview_label, std::string_view event, EventId id, EventTarget target);
  // Removes one listener; an id that is not registered changes nothing.
  void Remove(std::string_view webview_label, std::string_view event, EventId id);
  // Drops every listener of a web view (its document was replaced, or it is gone).
  void ForgetWebview(std::string_view webview_label);

  // For each web view with listeners of `event`, the ids whose target passes
  // the filter for an emit to `target` (nullopt: to all); web views with no
  // passing id are left out. In label order.
  std::vector<EventSelection> Select(std::string_view event, const std::optional<EventTarget>& target) const;

  // The number of listeners of a web view, all events together.
  std::size_t CountFor(std::string_view webview_label) const;

 private:
  struct Listener {
    EventId id;
    EventTarget target;
  };
  using ByEvent = std::map<std::string, std::vector<Listener>, std::less<>>;

  mutable std::mutex mutex_;
  std::map<std::string, ByEvent, std::less<>> webviews_;  // guarded by mutex_
};

}  // namespace orvane::bridge
