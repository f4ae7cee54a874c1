#pragma once
// The host's record of page listeners: per web view label, per event name, the
// list of (event id, target) in registration order. The page keeps the
// handlers; the host keeps what it needs to choose which ids an emit reaches.
//
// Only the listeners of a web view's current document receive events. When
// the document is replaced, its listeners are set aside rather than dropped:
// the engine may keep the document in its back/forward cache and bring it
// back on Back or Forward, with its listener records and handlers intact. A
// document brought back takes its listeners back one by one (Reinstate),
// naming each by event, id and the id of its handler callback (drawn at
// random by that document, so another document cannot claim them). Listeners
// set aside never receive events and do not count as listening.
//
// Thread-safe: one lock, held only for one map operation; selections are
// copies, so deliveries run without it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/events/event_target.h"

namespace orvane::bridge {

using EventId = std::uint32_t;

// The listeners one web view's document may hold, all events together. A page
// listens once per handler it installs (the page API's window, web view and
// menu objects take a handful each); a thousand is far beyond what a page
// needs, and keeps the host's record of one web view in the tens of KiB and
// the close request's listener check short. Further listens are refused.
inline constexpr std::size_t kMaxListenersPerWebview = 1024;
// The listeners of left documents kept for their return, per web view: four
// documents at the bound above (the engine keeps a few pages in its
// back/forward cache). The oldest go first; a document whose listeners were
// dropped gets a refusal when it asks for them back.
inline constexpr std::size_t kMaxSetAsidePerWebview = 4 * kMaxListenersPerWebview;

// The refusal of a listen beyond kMaxListenersPerWebview.
std::string TooManyListenersText();

// The listener ids of one web view that an emit reaches.
struct EventSelection {
  std::string webview_label;
  std::vector<EventId> ids;  // in registration order
  bool operator==(const EventSelection&) const = default;
};

class EventListenerRegistry {
 public:
  enum class Reinstated { kYes, kUnknown, kFull };

  // Records a listener of the web view's current document; false (nothing
  // recorded) when the web view already holds kMaxListenersPerWebview.
  bool Add(std::string_view webview_label, std::string_view event, EventId id, EventTarget target,
           std::uint32_t handler);
  // Removes one listener of the current document; an id that is not registered changes nothing.
  void Remove(std::string_view webview_label, std::string_view event, EventId id);
  // The web view's document was replaced: its listeners are set aside.
  void SetAside(std::string_view webview_label);
  // Gives a listener that was set aside back to the current document, when
  // event, id and handler are those it was registered with. A listener that is
  // already the current document's counts as given back.
  Reinstated Reinstate(std::string_view webview_label, std::string_view event, EventId id, std::uint32_t handler);
  // Drops every listener of a web view, set aside or not (it is gone).
  void ForgetWebview(std::string_view webview_label);

  // For each web view with listeners of `event`, the ids whose target passes
  // the filter for an emit to `target` (nullopt: to all); web views with no
  // passing id are left out. In label order.
  std::vector<EventSelection> Select(std::string_view event, const std::optional<EventTarget>& target) const;

  // The number of listeners of a web view's current document, all events together.
  std::size_t CountFor(std::string_view webview_label) const;
  // The number of listeners of a web view's left documents kept for their return.
  std::size_t SetAsideCountFor(std::string_view webview_label) const;

 private:
  struct Listener {
    EventId id;
    EventTarget target;
    std::uint32_t handler;
  };
  struct LeftListener {
    std::string event;
    Listener listener;
  };
  using ByEvent = std::map<std::string, std::vector<Listener>, std::less<>>;
  struct Webview {
    ByEvent current;
    std::size_t current_count = 0;
    std::deque<LeftListener> set_aside;  // oldest first
  };

  // Removes a web view entry that holds no listener at all; with mutex_ held.
  void DropIfEmpty(std::map<std::string, Webview, std::less<>>::iterator view);

  mutable std::mutex mutex_;
  std::map<std::string, Webview, std::less<>> webviews_;  // guarded by mutex_
};

}  // namespace orvane::bridge
