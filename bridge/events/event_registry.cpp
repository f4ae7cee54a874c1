/*
 * Keeps a two-level ordered map, web view label to event name to listener list, and works out
 * which ids an emit reaches. Add creates both levels on demand and Remove prunes them once they
 * empty, so lookups need not expect hollow entries. The methods share one mutex, and Select hands
 * out copies, so a caller can evaluate scripts or call back into the registry while walking the
 * result.
 */
#include "bridge/events/event_registry.h"

#include <algorithm>

namespace orvane::bridge {

void EventListenerRegistry::Add(std::string_view webview_label, std::string_view event, EventId id,
                                EventTarget target) {
  std::lock_guard lock(mutex_);
  auto view = webviews_.try_emplace(std::string(webview_label)).first;
  auto listeners = view->second.try_emplace(std::string(event)).first;
  listeners->second.push_back(Listener{id, std::move(target)});
}

void EventListenerRegistry::Remove(std::string_view webview_label, std::string_view event, EventId id) {
  std::lock_guard lock(mutex_);
  auto view = webviews_.find(webview_label);
  if (view == webviews_.end()) return;
  auto listeners = view->second.find(event);
  if (listeners == view->second.end()) return;
  std::erase_if(listeners->second, [id](const Listener& l) { return l.id == id; });
  // Pruning goes from the inside out: erasing the last event is what can leave the web view's map
  // empty, so that test has to come second. Removing the sole listener of a web view's sole event
  // drops both levels.
  if (listeners->second.empty()) view->second.erase(listeners);
  if (view->second.empty()) webviews_.erase(view);
}

void EventListenerRegistry::ForgetWebview(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  if (auto view = webviews_.find(webview_label); view != webviews_.end()) webviews_.erase(view);
}

std::vector<EventSelection> EventListenerRegistry::Select(std::string_view event,
                                                          const std::optional<EventTarget>& target) const {
  std::vector<EventSelection> out;
  std::lock_guard lock(mutex_);
  for (const auto& [label, by_event] : webviews_) {
    auto listeners = by_event.find(event);
    if (listeners == by_event.end()) continue;
    EventSelection selection{label, {}};
    for (const Listener& l : listeners->second) {
      if (ListenerReceives(l.target, target)) selection.ids.push_back(l.id);
    }
    if (!selection.ids.empty()) out.push_back(std::move(selection));
  }
  return out;
}

std::size_t EventListenerRegistry::CountFor(std::string_view webview_label) const {
  std::lock_guard lock(mutex_);
  auto view = webviews_.find(webview_label);
  if (view == webviews_.end()) return 0;
  std::size_t n = 0;
  for (const auto& [event, listeners] : view->second) n += listeners.size();
  return n;
}

}  // namespace orvane::bridge
