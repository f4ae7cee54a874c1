#pragma once
// Host side of an ordered message channel to a page. A command receives the
// channel as an argument (`__CHANNEL__:<callback id>`) and streams values to
// it; each message carries its index so the page can restore the order, and
// bodies too large to paste into a script are parked for the page to fetch.
// Copies share one channel; when the last copy goes, the page gets the end
// marker with the number of messages sent.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/invoke.h"
#include "bridge/transport/channel_data.h"
#include "bridge/webview_directory.h"
#include "support/result.h"

namespace orvane::bridge {

inline constexpr char kChannelPrefix[] = "__CHANNEL__:";

// Where channel messages go: the web views and the parked-body queue, both
// shared so a channel held by a background task stays safe to use.
struct ChannelRoute {
  std::shared_ptr<WebviewDirectory> webviews;
  std::shared_ptr<ChannelDataQueue> queue;
};

// The callback id of a channel value: a string `__CHANNEL__:` followed by a
// decimal unsigned 32-bit number (an optional `+` allowed). Another string
// fails with "invalid channel value `<v>`, expected a string in the
// `__CHANNEL__:ID` format"; another JSON type with the JSON type message.
Result<std::uint32_t> ParseChannelValue(const nlohmann::json& value);

class Channel {
 public:
  Channel(std::uint32_t id, std::string webview_label, ChannelRoute route);

  std::uint32_t id() const { return state_->id; }
  const std::string& webview_label() const { return state_->webview_label; }

  // Sends one message. Fails only when the web view is gone.
  Status SendJson(std::string json_text) const;
  Status Send(const nlohmann::json& value) const { return SendJson(ToJsonText(value)); }
  Status SendBytes(std::string bytes) const;

 private:
  struct State {
    State(std::uint32_t i, std::string label, ChannelRoute r)
        : id(i), webview_label(std::move(label)), route(std::move(r)) {}
    std::uint32_t id;
    std::string webview_label;
    ChannelRoute route;
    std::atomic<std::uint32_t> next_index{0};
    ~State();  // sends the end marker
  };
  Status SendBody(ParkedBody body) const;
  std::shared_ptr<State> state_;
};

// The argument `name` of `invoke` as a channel to the web view that sent it;
// errors carry the "invalid args" text.
Result<Channel> ChannelArgument(const Invoke& invoke, std::string_view name, const ChannelRoute& route);

// The script that runs page callback `callback` in the web view
// `webview_label` with `body`: pasted inline under the size limits, otherwise
// parked in `queue` for that web view and fetched by its page. With an index
// the value is wrapped as `{ message: <body>, index: <index> }` (a channel
// message); without one it is the body itself (a response channel).
std::string BodyDeliveryScript(std::uint32_t callback, std::optional<std::uint32_t> index, ParkedBody body,
                               std::string_view webview_label, ChannelDataQueue& queue);

}  // namespace orvane::bridge
