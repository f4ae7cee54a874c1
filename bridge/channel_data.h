#pragma once
// The channel-data queue: message bodies too large to paste into an evaluated
// script are parked here under a data id, and the page fetches each one once
// with `plugin:__BRIDGE_CHANNEL__|fetch` and the header `Bridge-Channel-Id`.
// One per application; thread-safe, locked for one map operation at a time.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app/plugin.h"

namespace orvane::bridge {

struct ParkedBody {
  bool is_json = true;  // JSON text, or raw bytes
  std::string data;
};

class ChannelDataQueue {
 public:
  // Stores `body` under the next data id (a counter that starts at 0) and returns the id.
  std::uint32_t Park(ParkedBody body);
  // Removes and returns the body stored under `id`.
  std::optional<ParkedBody> Take(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::uint32_t next_id_ = 0;                    // guarded by mutex_
  std::map<std::uint32_t, ParkedBody> bodies_;  // guarded by mutex_
};

inline constexpr char kMissingChannelIdText[] = "missing channel id header";
inline constexpr char kDataNotFoundText[] = "data not found";

// The channel-data family `__BRIDGE_CHANNEL__` with its one command `fetch`,
// serving the bodies parked in `queue` (which must outlive the family).
app::Plugin ChannelDataFamily(ChannelDataQueue& queue);

}  // namespace orvane::bridge
