/*
 * Keeps the event listeners of each web view in two groups: the current ones, by event name, and
 * those moved out by SetAside, which Reinstate can bring back one at a time. Select looks only at
 * the current group. One mutex guards the whole map, and a web view left with neither kind of
 * listener after a removal is erased from it.
 */
#include "bridge/events/event_registry.h"

#include <algorithm>

namespace orvane::bridge {

std::string TooManyListenersText() {
  return "too many event listeners: a web view holds at most " + std::to_string(kMaxListenersPerWebview);
}

bool EventListenerRegistry::Add(std::string_view webview_label, std::string_view event, EventId id, EventTarget target,
                                std::uint32_t handler) {
  std::lock_guard lock(mutex_);
  Webview& view = webviews_.try_emplace(std::string(webview_label)).first->second;
  // The limit spans all events of the web view; set-aside listeners do not count towards it.
  if (view.current_count >= kMaxListenersPerWebview) return false;
  view.current.try_emplace(std::string(event)).first->second.push_back(Listener{id, std::move(target), handler});
  ++view.current_count;
  return true;
}

void EventListenerRegistry::Remove(std::string_view webview_label, std::string_view event, EventId id) {
  std::lock_guard lock(mutex_);
  auto view = webviews_.find(webview_label);
  if (view == webviews_.end()) return;
  auto listeners = view->second.current.find(event);
  if (listeners == view->second.current.end()) return;
  // erase_if returns how many it removed, so an unknown id subtracts 0 and the running count stays
  // equal to the listeners held.
  view->second.current_count -= std::erase_if(listeners->second, [id](const Listener& l) { return l.id == id; });
  if (listeners->second.empty()) view->second.current.erase(listeners);
  DropIfEmpty(view);
}

void EventListenerRegistry::SetAside(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  auto view = webviews_.find(webview_label);
  if (view == webviews_.end()) return;
  Webview& v = view->second;
  for (auto& [event, listeners] : v.current) {
    for (Listener& l : listeners) v.set_aside.push_back(LeftListener{event, std::move(l)});
  }
  // The vectors now hold moved-from listeners, so they must go, and the count with them.
  v.current.clear();
  v.current_count = 0;
  while (v.set_aside.size() > kMaxSetAsidePerWebview) v.set_aside.pop_front();
  DropIfEmpty(view);
}

EventListenerRegistry::Reinstated EventListenerRegistry::Reinstate(std::string_view webview_label,
                                                                   std::string_view event, EventId id,
                                                                   std::uint32_t handler) {
  std::lock_guard lock(mutex_);
  auto view = webviews_.find(webview_label);
  if (view == webviews_.end()) return Reinstated::kUnknown;
  Webview& v = view->second;
  if (auto listeners = v.current.find(event); listeners != v.current.end()) {
    for (const Listener& l : listeners->second) {
      // Already current: asking again with the same handler succeeds without adding a second copy,
      // while a different handler for that id is answered as unknown.
      if (l.id == id) return l.handler == handler ? Reinstated::kYes : Reinstated::kUnknown;
    }
  }
  auto left = std::find_if(v.set_aside.begin(), v.set_aside.end(), [&](const LeftListener& l) {
    return l.listener.id == id && l.listener.handler == handler && l.event == event;
  });
  if (left == v.set_aside.end()) return Reinstated::kUnknown;
  // Checked after the search, so an unknown listener is never reported as full; on kFull the entry
  // stays set aside for a later try.
  if (v.current_count >= kMaxListenersPerWebview) return Reinstated::kFull;
  // Back in registration order among the current document's listeners of the
  // event (ids grow with registration).
  auto& listeners = v.current.try_emplace(left->event).first->second;
  // With ids 3 and 7 present, 5 goes in front of 7; with no larger id, `at` is end() and the
  // listener is appended.
  auto at = std::find_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.id > id; });
  listeners.insert(at, std::move(left->listener));
  ++v.current_count;
  v.set_aside.erase(left);
  return Reinstated::kYes;
}

void EventListenerRegistry::ForgetWebview(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  // Drops the current and the set-aside listeners together, so nothing held for this label can be
  // reinstated afterwards.
  if (auto view = webviews_.find(webview_label); view != webviews_.end()) webviews_.erase(view);
}

void EventListenerRegistry::DropIfEmpty(std::map<std::string, Webview, std::less<>>::iterator view) {
  // Erasing invalidates the iterator and references into the entry, so callers do this last, with
  // mutex_ held.
  if (view->second.current.empty() && view->second.set_aside.empty()) webviews_.erase(view);
}

std::vector<EventSelection> EventListenerRegistry::Select(std::string_view event,
                                                          const std::optional<EventTarget>& target) const {
  std::vector<EventSelection> out;
  std::lock_guard lock(mutex_);
  for (const auto& [label, view] : webviews_) {
    auto listeners = view.current.find(event);
    if (listeners == view.current.end()) continue;
    EventSelection selection{label, {}};
    for (const Listener& l : listeners->second) {
      if (ListenerReceives(l.target, target)) selection.ids.push_back(l.id);
    }
    // A web view where no listener receives the event gets no entry. The result holds copies of
    // labels and ids, so the caller can use it after the lock is released.
    if (!selection.ids.empty()) out.push_back(std::move(selection));
  }
  return out;
}

std::size_t EventListenerRegistry::CountFor(std::string_view webview_label) const {
  std::lock_guard lock(mutex_);
  auto view = webviews_.find(webview_label);
  return view == webviews_.end() ? 0 : view->second.current_count;
}

std::size_t EventListenerRegistry::SetAsideCountFor(std::string_view webview_label) const {
  std::lock_guard lock(mutex_);
  auto view = webviews_.find(webview_label);
  return view == webviews_.end() ? 0 : view->second.set_aside.size();
}

}  // namespace orvane::bridge
