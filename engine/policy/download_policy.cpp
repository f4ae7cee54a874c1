/*
 * Download decisions made by ordered tests, where the first match wins, and the choice of finished
 * rows to drop. The gate's only state is its list of counted origins, which Decide changes, so
 * call it once per download. The store is only read here; recording the user's answer is left to
 * the caller.
 */
#include "engine/policy/download_policy.h"

#include <algorithm>

namespace orvane::engine {

bool DownloadGate::Counted(const std::string& origin) const {
  return std::find(counted_.begin(), counted_.end(), origin) != counted_.end();
}

PermissionDecision DownloadGate::Decide(const DownloadQuestion& q, const std::vector<std::string>& prompt_origins,
                                        const PermissionStore& store) {
  // Comes before counting, so a download refused here does not use up the origin's first one.
  if (q.in_flight >= kMaxDownloadsInFlight) {
    return {PermissionVerdict::kDeny,
            std::to_string(q.in_flight) + " downloads of this page are running or waiting already"};
  }
  if (!Counted(q.origin)) {
    if (counted_.size() >= kMaxCountedOrigins) counted_.pop_front();
    counted_.push_back(q.origin);
    return {PermissionVerdict::kAllow, "the page's first download"};
  }
  if (q.user_gesture) return {PermissionVerdict::kAllow, "the user started it"};
  // An empty origin is refused even if the list were to contain an empty string.
  if (q.origin.empty() || std::find(prompt_origins.begin(), prompt_origins.end(), q.origin) == prompt_origins.end()) {
    return {PermissionVerdict::kDeny, "a further automatic download of an origin that may not ask"};
  }
  if (q.foreign_frames) {
    return {PermissionVerdict::kDeny, "a frame of another origin is in the page; the download cannot be attributed"};
  }
  // No stored answer equals neither true nor false, and so falls through to kAsk.
  std::optional<bool> answer = store.Find(q.origin, PermissionKind::kMultipleDownloads);
  if (answer == true) return {PermissionVerdict::kAllow, "multiple downloads allowed earlier"};
  if (answer == false) return {PermissionVerdict::kDeny, "multiple downloads denied earlier"};
  return {PermissionVerdict::kAsk, "a further automatic download, not asked before"};
}

// The indexes are ascending and refer to the list before any removal. Example: {true, false, true}
// with bound 2 starts at 4 rows, drops 0, skips 1, drops 2 and returns {0, 2}.
std::vector<std::size_t> RowsToDrop(const std::vector<bool>& finished, std::size_t bound) {
  std::vector<std::size_t> drop;
  std::size_t rows = finished.size() + 1;  // with the new one
  for (std::size_t i = 0; i < finished.size() && rows > bound; ++i) {
    if (!finished[i]) continue;
    drop.push_back(i);
    --rows;
  }
  return drop;
}

}  // namespace orvane::engine
