#include "bridge/events/event_system.h"

#include <vector>

#include "bridge/events/event_name.h"
#include "bridge/events/event_scripts.h"

namespace orvane::bridge {

EventSystem::EventSystem(std::shared_ptr<WebviewDirectory> webviews) : webviews_(std::move(webviews)) {}

Result<EventId> EventSystem::Listen(const std::string& webview_label, std::string_view event, const EventTarget& target,
                                    std::uint32_t handler) {
  ORVANE_RETURN_IF_ERROR(CheckEventName(event));
  EventId id = next_id_.fetch_add(1);
  ORVANE_ASSIGN_OR_RETURN(std::string script, ListenerRegistrationScript(event, id, target, handler));
  // Recorded first, so that two listens at once cannot both pass the bound.
  if (!registry_.Add(webview_label, event, id, target, handler)) return Error(TooManyListenersText());
  if (!webviews_->EvaluateScript(webview_label, std::move(script))) {
    registry_.Remove(webview_label, event, id);
    return Error("the web view " + webview_label + " is gone");
  }
  return id;
}

Status EventSystem::Restore(std::string_view webview_label, std::string_view event, EventId id, std::uint32_t handler) {
  ORVANE_RETURN_IF_ERROR(CheckEventName(event));
  switch (registry_.Reinstate(webview_label, event, id, handler)) {
    case EventListenerRegistry::Reinstated::kYes:
      return Ok();
    case EventListenerRegistry::Reinstated::kFull:
      return Error(TooManyListenersText());
    case EventListenerRegistry::Reinstated::kUnknown:
      break;
  }
  return Error("no listener " + std::to_string(id) + " of this web view to restore");
}

Status EventSystem::Unlisten(std::string_view webview_label, std::string_view event, EventId id) {
  ORVANE_RETURN_IF_ERROR(CheckEventName(event));
  registry_.Remove(webview_label, event, id);
  return Ok();
}

Result<EventId> EventSystem::ListenHost(std::string_view event, EventTarget target, HostEventHandler handler) {
  ORVANE_RETURN_IF_ERROR(CheckEventName(event));
  EventId id = next_id_.fetch_add(1);
  std::lock_guard lock(host_mutex_);
  host_listeners_.emplace(
      id, HostListener{std::string(event), std::move(target), std::make_shared<HostEventHandler>(std::move(handler))});
  return id;
}

void EventSystem::UnlistenHost(EventId id) {
  std::lock_guard lock(host_mutex_);
  host_listeners_.erase(id);
}

Status EventSystem::Emit(std::string_view event, const nlohmann::json& payload) {
  return Deliver(std::nullopt, event, payload);
}

Status EventSystem::EmitTo(const EventTarget& target, std::string_view event, const nlohmann::json& payload) {
  return Deliver(target, event, payload);
}

Status EventSystem::EmitToWindow(std::string_view window_label, std::string_view event, const nlohmann::json& payload) {
  return Deliver(EventTarget::Window(std::string(window_label)), event, payload);
}

bool EventSystem::HasPageListener(std::string_view event, const EventTarget& target) const {
  return !registry_.Select(event, target).empty();
}

void EventSystem::SetAsideWebview(std::string_view webview_label) { registry_.SetAside(webview_label); }

void EventSystem::ForgetWebview(std::string_view webview_label) { registry_.ForgetWebview(webview_label); }

Status EventSystem::Deliver(const std::optional<EventTarget>& target, std::string_view event,
                            const nlohmann::json& payload) {
  ORVANE_RETURN_IF_ERROR(CheckEventName(event));
  // Select returns its own vector, so ForgetWebview can change the registry inside this loop
  // without disturbing the iteration.
  for (const EventSelection& selection : registry_.Select(event, target)) {
    // A web view that is gone takes its listeners with it; a delivery that
    // fails is otherwise not the emitter's concern.
    if (!webviews_->EvaluateScript(selection.webview_label, EventDeliveryScript(event, payload, selection.ids))) {
      registry_.ForgetWebview(selection.webview_label);
    }
  }

  // Handlers are gathered under the lock and run after its release. The shared pointer keeps a
  // handler alive if UnlistenHost erases its entry in between, so one removed after this snapshot
  // still runs for this emit. The map is keyed by id, which makes them run in ascending id order.
  std::vector<std::pair<EventId, std::shared_ptr<HostEventHandler>>> handlers;
  {
    std::lock_guard lock(host_mutex_);
    for (const auto& [id, listener] : host_listeners_) {
      if (listener.event == event && ListenerReceives(listener.target, target)) {
        handlers.emplace_back(id, listener.handler);
      }
    }
  }
  for (const auto& [id, handler] : handlers) (*handler)(HostEvent{std::string(event), payload, id});
  return Ok();
}

}  // namespace orvane::bridge
