#pragma once
// Replies on the message transport: scripts evaluated in the page that run the
// page's callback through `window.__BRIDGE_INTERNALS__.runCallback`.
//
// Unless the request was the channel-data fetch or the page said the custom
// scheme is blocked, a reply may travel through a response channel: a JSON
// object or array of 8192 bytes or more, or raw bytes of 1024 or more, is
// parked in the channel-data queue and the page fetches it, because evaluating
// large scripts is slower than a fetch. Smaller replies, and JSON that is not
// an object or array however long, are pasted into the script.

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/invoke.h"
#include "bridge/transport/channel_data.h"

namespace orvane::bridge {

inline constexpr std::size_t kInlineJsonLimit = 8192;  // bytes; at the limit the body is parked
inline constexpr std::size_t kInlineBytesLimit = 1024;

// `window.__BRIDGE_INTERNALS__.runCallback(<id>, <value>)`; `value` must be a JS expression.
std::string RunCallbackScript(std::uint32_t id, std::string_view value);

// Bytes as a JSON array of numbers.
std::string BytesAsJsonArray(std::string_view bytes);

// The script that delivers the body of a response channel bound to `callback`
// in the web view `webview_label`: inline under the limits, otherwise parked in
// `queue` for that web view and fetched by its page.
std::string ResponseChannelScript(std::uint32_t callback, ParkedBody body, std::string_view webview_label,
                                  ChannelDataQueue& queue);

struct MessageReplyTarget {
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  bool channels_allowed = false;
  std::string webview_label;  // the web view the request came from, and its reply goes to
};

// The script that answers one message-transport request with `response`.
std::string MessageReplyScript(InvokeResponse response, const MessageReplyTarget& target, ChannelDataQueue& queue);

}  // namespace orvane::bridge
