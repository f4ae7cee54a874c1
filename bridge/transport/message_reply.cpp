#include "bridge/transport/message_reply.h"

#include <nlohmann/json.hpp>

#include "bridge/transport/channel.h"
#include "support/json_text.h"

namespace orvane::bridge {

std::string RunCallbackScript(std::uint32_t id, std::string_view value) {
  std::string script = "window.__BRIDGE_INTERNALS__.runCallback(";
  script += std::to_string(id);
  script += ", ";
  script += value;
  script += ")";
  return script;
}

std::string BytesAsJsonArray(std::string_view bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    // The cast keeps bytes from 0x80 up positive where char is signed: the bytes 01 FF become
    // [1,255], not [1,-1].
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  out += ']';
  return out;
}

std::string ResponseChannelScript(std::uint32_t callback, ParkedBody body, std::string_view webview_label,
                                  ChannelDataQueue& queue) {
  return BodyDeliveryScript(callback, std::nullopt, std::move(body), webview_label, queue);
}

std::string MessageReplyScript(InvokeResponse response, const MessageReplyTarget& target, ChannelDataQueue& queue) {
  const InvokeResponse::Kind kind = response.kind();
  std::string data = std::move(response).TakeData();
  switch (kind) {
    case InvokeResponse::Kind::kErr:
      return RunCallbackScript(target.error, data);
    case InvokeResponse::Kind::kOkJson: {
      // The text is pasted into a script: anything but one well-formed JSON
      // value could run as code.
      if (!nlohmann::json::accept(data)) {
        return RunCallbackScript(target.error, json_text::Quote("the command's reply is not valid JSON"));
      }
      bool structured = !data.empty() && (data.front() == '{' || data.front() == '[');
      if (target.channels_allowed && structured) {
        return ResponseChannelScript(target.callback, ParkedBody{true, std::move(data)}, target.webview_label, queue);
      }
      return RunCallbackScript(target.callback, data);
    }
    case InvokeResponse::Kind::kOkRaw:
      if (target.channels_allowed) {
        return ResponseChannelScript(target.callback, ParkedBody{false, std::move(data)}, target.webview_label, queue);
      }
      return RunCallbackScript(target.callback, BytesAsJsonArray(data));
  }
  return {};
}

}  // namespace orvane::bridge
