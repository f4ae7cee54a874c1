/*
 * A token bucket per web view label, refilled from the time elapsed at each call, so no timer is
 * needed.
 */
#include "bridge/transport/console_budget.h"

#include <algorithm>

namespace orvane::bridge {

bool ConsoleBudget::Take(std::string_view webview_label, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(webview_label);
  if (it == buckets_.end()) it = buckets_.emplace(std::string(webview_label), Bucket{kBurst, now}).first;
  Bucket& bucket = it->second;
  if (now > bucket.updated) {
    double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    // A bucket at 0.5 holds 6.5 lines after 3 seconds; after a minute it stops at 20.
    bucket.lines = std::min(kBurst, bucket.lines + elapsed * kPerSecond);
    bucket.updated = now;
  }
  if (bucket.lines < 1) return false;
  bucket.lines -= 1;
  return true;
}

}  // namespace orvane::bridge
