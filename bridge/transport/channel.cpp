/*
 * Turns channel arguments into callback ids and message bodies into scripts for the page. A send
 * takes the next index from the state that all copies of a channel share, then either pastes the
 * body into a callback script or parks it and sends a script that fetches it. When the last copy
 * goes, the destructor of that state sends the final index as the end marker.
 */
#include "bridge/transport/channel.h"

#include <charconv>

#include "bridge/command_args.h"
#include "bridge/command_name.h"
#include "bridge/transport/message_reply.h"

namespace orvane::bridge {
namespace {

std::string InvalidChannelText(std::string_view value) {
  return std::string("invalid channel value `") + std::string(value) + "`, expected a string in the `" +
         kChannelPrefix + "ID` format";
}

// The message is pasted as source, so it must already be a JavaScript expression: `5` with index 2
// gives `{ message: 5, index: 2 }`.
std::string Wrapped(std::string_view message, std::optional<std::uint32_t> index) {
  if (!index) return std::string(message);
  return "{ message: " + std::string(message) + ", index: " + std::to_string(*index) + " }";
}

}  // namespace

Result<std::uint32_t> ParseChannelValue(const nlohmann::json& value) {
  if (!value.is_string()) {
    // On a value that is not a string this call throws, which yields the library's own type
    // message. The code below therefore sees strings only.
    try {
      (void)value.get<std::string>();
    } catch (const nlohmann::json::exception& e) {
      return Error(JsonErrorText(e));
    }
  }
  const std::string& text = value.get_ref<const std::string&>();
  std::string_view rest = text;
  std::string_view prefix = kChannelPrefix;
  if (!rest.starts_with(prefix)) return Error(InvalidChannelText(text));
  rest.remove_prefix(prefix.size());
  // std::from_chars does not accept a plus sign, so one is removed here: `+7` reads as 7, while
  // `++7` still fails.
  if (rest.starts_with('+')) rest.remove_prefix(1);
  std::uint32_t id = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  // The end check refuses trailing text such as `7x`, and the error code refuses 4294967296, one
  // above the 32-bit range.
  if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return Error(InvalidChannelText(text));
  return id;
}

std::string BodyDeliveryScript(std::uint32_t callback, std::optional<std::uint32_t> index, ParkedBody body,
                               std::string_view webview_label, ChannelDataQueue& queue) {
  if (body.is_json && body.data.size() < kInlineJsonLimit) {
    return RunCallbackScript(callback, Wrapped(body.data, index));
  }
  if (!body.is_json && body.data.size() < kInlineBytesLimit) {
    return RunCallbackScript(callback, Wrapped("new Uint8Array(" + BytesAsJsonArray(body.data) + ").buffer", index));
  }
  // Parked under the receiving web view's own label, since the queue finds a body only for that
  // label. The script carries just the data id.
  std::uint32_t data_id = queue.Park(webview_label, std::move(body));
  return std::string("window.__BRIDGE_INTERNALS__.invoke('") + kChannelDataFetch +
         "', null, { headers: { 'Bridge-Channel-Id': '" + std::to_string(data_id) +
         "' } }).then((response) => window.__BRIDGE_INTERNALS__.runCallback(" + std::to_string(callback) + ", " +
         Wrapped("response", index) + ")).catch(console.error)";
}

Channel::Channel(std::uint32_t id, std::string webview_label, ChannelRoute route)
    : state_(std::make_shared<State>(id, std::move(webview_label), std::move(route))) {}

Channel::State::~State() {
  // Indexes start at 0, so after messages 0, 1 and 2 this reads 3, the count the page has to wait
  // for.
  std::string end = "{ end: true, index: " + std::to_string(next_index.load()) + " }";
  if (route.webviews) (void)route.webviews->EvaluateScript(webview_label, RunCallbackScript(id, end));
}

// A refused JSON body returns before an index is taken, so it leaves no gap in the page's
// numbering.
Status Channel::SendBody(ParkedBody body) const {
  // A JSON body is pasted into a script when small: anything but one
  // well-formed JSON value could run as code in the page.
  if (body.is_json && body.data.size() < kInlineJsonLimit && !nlohmann::json::accept(body.data)) {
    return Error("the channel message is not valid JSON");
  }
  // The index is taken before the body may be parked, so indexes follow the
  // order of the calls even when two threads send at once.
  std::uint32_t index = state_->next_index.fetch_add(1);
  std::string script =
      BodyDeliveryScript(state_->id, index, std::move(body), state_->webview_label, *state_->route.queue);
  if (!state_->route.webviews->EvaluateScript(state_->webview_label, std::move(script))) {
    return Error("webview not found");
  }
  return Ok();
}

Status Channel::SendJson(std::string json_text) const { return SendBody(ParkedBody{true, std::move(json_text)}); }

Status Channel::SendBytes(std::string bytes) const { return SendBody(ParkedBody{false, std::move(bytes)}); }

// The label comes from the call and not from the argument, so a page can only name a callback in
// its own web view.
Result<Channel> ChannelArgument(const Invoke& invoke, std::string_view name, const ChannelRoute& route) {
  ORVANE_ASSIGN_OR_RETURN(std::uint32_t id, ReadArgument(invoke, name, ParseChannelValue));
  return Channel(id, invoke.webview.label, route);
}

}  // namespace orvane::bridge
