/*
 * Counts openers per web view label under one mutex: TryStart takes a slot and records the start
 * time, Finished gives the slot back, and starts expire with the window. Each successful TryStart
 * needs one Finished.
 */
#include "shell/opener_limiter.h"

#include <utility>

namespace orvane::shell {

OpenerLimiter::OpenerLimiter(Limits limits, Now now) : limits_(limits), now_(std::move(now)) {}

// A start exactly one window old is already forgotten: with 1000 ms, a start at 0 counts at 999
// but not at 1000.
void OpenerLimiter::ForgetOld(View& view, Clock::time_point now, Clock::duration window) {
  while (!view.starts.empty() && now - view.starts.front() >= window) view.starts.pop_front();
}

bool OpenerLimiter::TryStart(const std::string& webview) {
  const Clock::time_point now = now_();
  std::lock_guard lock(mutex_);
  View& view = views_[webview];
  ForgetOld(view, now, limits_.window);
  if (view.in_flight >= limits_.in_flight || view.starts.size() >= limits_.per_window) {
    if (view.in_flight == 0 && view.starts.empty()) views_.erase(webview);  // a zero limit
    return false;
  }
  ++view.in_flight;
  view.starts.push_back(now);
  return true;
}

void OpenerLimiter::Finished(const std::string& webview) {
  const Clock::time_point now = now_();
  std::lock_guard lock(mutex_);
  auto it = views_.find(webview);
  // An unknown label or a zero count is ignored, so the unsigned counter cannot wrap.
  if (it == views_.end() || it->second.in_flight == 0) return;
  View& view = it->second;
  --view.in_flight;
  ForgetOld(view, now, limits_.window);
  if (view.in_flight == 0 && view.starts.empty()) views_.erase(it);
}

std::size_t OpenerLimiter::InFlight(const std::string& webview) const {
  std::lock_guard lock(mutex_);
  auto it = views_.find(webview);
  return it == views_.end() ? 0 : it->second.in_flight;
}

}  // namespace orvane::shell
