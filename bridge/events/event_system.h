#pragma once
// Named events between pages and the host.
//
// Pages listen through the event family (`plugin:event|listen`): the host
// takes the next event id (one counter per application, from 0), evaluates
// the registration script in the listening web view and records (id, target)
// in its listener registry. An emit, from a page or from host code, selects
// for every web view the listener ids whose target passes the filter
// (bridge/events/event_target.h) and evaluates one delivery script there with all of
// them; the page runs each id's handler with {event, payload, id}. Host-side
// listeners of the event run too, on the emitting thread.
//
// Listener records are page state: a reload or navigation leaves them behind.
// When a web view's document is replaced (SetAsideWebview, called at every
// commit) the host stops delivering to its listeners and keeps them aside: a
// document the engine brings back from its back/forward cache still holds its
// records and handlers, and asks for its listeners back (Restore). A web view
// found gone at a delivery loses its listeners altogether, so deliveries do
// not pile up for ids no document holds. One web view's document holds at most
// kMaxListenersPerWebview listeners (bridge/events/event_registry.h).
//
// Thread-safe: emits may come from any thread; the registry and the host
// listeners each have their own lock, never held while a script is evaluated
// or a host listener runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/events/event_registry.h"
#include "bridge/events/event_target.h"
#include "bridge/webview_directory.h"
#include "support/result.h"

namespace orvane::bridge {

// The names of the events the window and the web view raise.
namespace builtin_event {
inline constexpr char kResized[] = "bridge://resize";
inline constexpr char kMoved[] = "bridge://move";
inline constexpr char kCloseRequested[] = "bridge://close-requested";
inline constexpr char kDestroyed[] = "bridge://destroyed";
inline constexpr char kFocus[] = "bridge://focus";
inline constexpr char kBlur[] = "bridge://blur";
inline constexpr char kScaleChanged[] = "bridge://scale-change";
inline constexpr char kThemeChanged[] = "bridge://theme-changed";
inline constexpr char kDragEnter[] = "bridge://drag-enter";
inline constexpr char kDragOver[] = "bridge://drag-over";
inline constexpr char kDragDrop[] = "bridge://drag-drop";
inline constexpr char kDragLeave[] = "bridge://drag-leave";
inline constexpr char kWindowCreated[] = "bridge://window-created";
inline constexpr char kWebviewCreated[] = "bridge://webview-created";
}  // namespace builtin_event

// What a host-side listener receives.
struct HostEvent {
  std::string event;
  nlohmann::json payload;
  EventId id;  // the listener's own id
};
using HostEventHandler = std::function<void(const HostEvent&)>;

class EventSystem {
 public:
  explicit EventSystem(std::shared_ptr<WebviewDirectory> webviews);
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // A page listener of web view `webview_label`: takes the next event id,
  // evaluates the registration script there and records the listener.
  // Fails for an invalid name (the host-side text), a web view that is gone
  // or one that holds kMaxListenersPerWebview listeners (TooManyListenersText).
  Result<EventId> Listen(const std::string& webview_label, std::string_view event, const EventTarget& target,
                         std::uint32_t handler);
  // A document brought back from the engine's back/forward cache takes back
  // its listener `id` of `event`, set aside when it was left; `handler` must
  // be the handler id the listener was registered with. Its record is still in
  // the document, so nothing is evaluated. Fails for an unknown listener and
  // at the bound.
  Status Restore(std::string_view webview_label, std::string_view event, EventId id, std::uint32_t handler);
  // Forgets one page listener; an id that is not registered changes nothing.
  Status Unlisten(std::string_view webview_label, std::string_view event, EventId id);

  // A listener in host code, run on the emitting thread; ids from the same counter.
  Result<EventId> ListenHost(std::string_view event, EventTarget target, HostEventHandler handler);
  void UnlistenHost(EventId id);

  // Emit to all listeners of `event`.
  Status Emit(std::string_view event, const nlohmann::json& payload);
  // Emit to the listeners whose target passes the filter for `target`.
  Status EmitTo(const EventTarget& target, std::string_view event, const nlohmann::json& payload);
  // Emit to one window's listeners: an emit to kind Window with its label.
  Status EmitToWindow(std::string_view window_label, std::string_view event, const nlohmann::json& payload);

  // Whether some page listens to `event` with a target an emit to `target` reaches.
  bool HasPageListener(std::string_view event, const EventTarget& target) const;

  // The web view's document was replaced: its listeners are set aside.
  void SetAsideWebview(std::string_view webview_label);
  // Drops the host's record of a web view's page listeners (it is gone).
  void ForgetWebview(std::string_view webview_label);

  const EventListenerRegistry& registry() const { return registry_; }

 private:
  struct HostListener {
    std::string event;
    EventTarget target;
    std::shared_ptr<HostEventHandler> handler;
  };

  Status Deliver(const std::optional<EventTarget>& target, std::string_view event, const nlohmann::json& payload);

  std::shared_ptr<WebviewDirectory> webviews_;
  std::atomic<EventId> next_id_{0};
  EventListenerRegistry registry_;
  mutable std::mutex host_mutex_;
  std::map<EventId, HostListener> host_listeners_;  // guarded by host_mutex_
};

}  // namespace orvane::bridge
