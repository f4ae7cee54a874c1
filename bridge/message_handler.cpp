/*
 * Turns one string posted by a page into a dispatched command request and arranges for the answer
 * to return as a script. The web view lookup, envelope parse and URL parse each end the call early
 * on failure, and of these only a bad envelope is reported to the page.
 */
#include "bridge/message_handler.h"

#include "bridge/command_name.h"
#include "bridge/message_envelope.h"
#include "bridge/message_reply.h"
#include "support/json_text.h"
#include "support/log.h"

namespace orvane::bridge {

void HandleMessage(const std::string& webview_label, const std::string& message, const std::string& page_url,
                   WebviewDirectory& webviews, const Dispatcher& dispatcher, ChannelDataQueue& channel_data) {
  std::optional<WebviewInfo> webview = webviews.FindWebview(webview_label);
  if (!webview) return;

  Result<MessageEnvelope> envelope = ParseMessageEnvelope(message);
  if (!envelope) {
    webviews.EvaluateScript(webview_label, "console.error(" + JsonQuote("JSON error: " + envelope.message()) + ")");
    return;
  }
  auto url = url::Url::Parse(page_url);
  if (!url) {
    log::Warn("a page message came from a document whose URL does not parse; it gets no reply");
    return;
  }

  MessageReplyTarget target;
  target.callback = envelope->callback;
  target.error = envelope->error;
  // Must be computed before `envelope->cmd` is moved into the request below, after which its
  // content is unspecified.
  target.channels_allowed = envelope->cmd != kChannelDataFetch && !envelope->custom_protocol_ipc_blocked;
  target.webview_label = webview_label;

  InvokeRequest request;
  request.cmd = std::move(envelope->cmd);
  request.callback = envelope->callback;
  request.error = envelope->error;
  request.url = std::move(*url);
  request.body = std::move(envelope->payload);
  request.headers = std::move(envelope->headers);
  request.invoke_key = std::move(envelope->invoke_key);

  std::string label = webview_label;
  // The handler may answer later and from another thread, so label and reply target are captured
  // by value. The directory and channel queue are captured by reference and must outlive the
  // answer.
  dispatcher.Dispatch(*webview, std::move(request),
                      InvokeResponder([&webviews, &channel_data, label, target](InvokeResponse response) {
                        webviews.EvaluateScript(label, MessageReplyScript(response, target, channel_data));
                      }));
}

}  // namespace orvane::bridge
