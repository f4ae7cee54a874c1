#pragma once
// The channel-data queue: message bodies too large to paste into an evaluated
// script are parked here under a data id, for the web view they were sent to,
// and that web view's page fetches each one once with
// `plugin:__BRIDGE_CHANNEL__|fetch` and the header `Bridge-Channel-Id`. Data
// ids come from one counter for the whole application, but a body is found
// only by the web view it was parked for: another web view's fetch of the same
// id gets "data not found". Bodies a document never fetched are dropped when
// its web view gets a new document or goes (DropFor), so they do not pile up.
// One per application; thread-safe, locked for one map operation at a time.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_module.h"

namespace orvane::bridge {

struct ParkedBody {
  bool is_json = true;  // JSON text, or raw bytes
  std::string data;
};

class ChannelDataQueue {
 public:
  // Stores `body` for the web view `webview_label` under the next data id (a
  // counter that starts at 0) and returns the id.
  std::uint32_t Park(std::string_view webview_label, ParkedBody body);
  // Removes and returns the body stored under `id` for `webview_label`; a body
  // parked for another web view is not found (and stays).
  std::optional<ParkedBody> Take(std::string_view webview_label, std::uint32_t id);
  // Drops every body parked for `webview_label`.
  void DropFor(std::string_view webview_label);

 private:
  struct Entry {
    std::string webview_label;
    ParkedBody body;
  };
  std::mutex mutex_;
  std::uint32_t next_id_ = 0;              // guarded by mutex_
  std::map<std::uint32_t, Entry> bodies_;  // guarded by mutex_
};

inline constexpr char kMissingChannelIdText[] = "missing channel id header";
inline constexpr char kDataNotFoundText[] = "data not found";

// The channel-data family `__BRIDGE_CHANNEL__` with its one command `fetch`,
// serving the bodies parked in `queue` (which must outlive the family).
bridge::CommandModule ChannelDataFamily(ChannelDataQueue& queue);

}  // namespace orvane::bridge
