/*
 * Takes one page message from raw text to a dispatched command and carries the answer back. The
 * steps run in a fixed order: web view lookup, key check, admission, parsing, origin. A failure at
 * admission or parsing is written to the page's console while the budget lasts; the other failures
 * end without a reply.
 */
#include "bridge/transport/message_handler.h"

#include "bridge/command_name.h"
#include "bridge/request_limits.h"
#include "bridge/transport/invoke_key.h"
#include "bridge/transport/message_envelope.h"
#include "bridge/transport/message_reply.h"
#include "support/json_member_scan.h"
#include "support/json_text.h"
#include "support/log.h"

namespace orvane::bridge {

void HandleMessage(const std::string& webview_label, const std::string& message, const engine::MessageSource& source,
                   engine::MessageReply reply, const MessageServices& services) {
  std::optional<WebviewInfo> webview = services.webviews.FindWebview(webview_label);
  if (!webview) return;

  // The key before anything else: without it the text is never parsed.
  json_text::MemberScan key = json_text::ScanTopLevelString(message, kInvokeKeyMember, kInvokeKeyLength);
  if (!services.dispatcher.CheckKey(key.found == json_text::MemberFound::kString ? key.value : std::string())) return;

  // The ticket counts the message as waiting for as long as it is held, so each early return below
  // gives its place back.
  std::shared_ptr<PendingMessages::Ticket> ticket = services.pending.Admit(webview_label, message.size());
  if (!ticket) {
    if (services.console.Take(webview_label)) reply("console.error(" + json_text::Quote(PendingMessagesText()) + ")");
    return;
  }

  Result<MessageEnvelope> envelope = ParseMessageEnvelope(message);
  if (!envelope) {
    if (services.console.Take(webview_label)) {
      // The error text is quoted so that it reaches the page as a string and cannot end the call
      // early.
      reply("console.error(" + json_text::Quote("JSON error: " + envelope.message()) + ")");
    }
    return;
  }
  Result<RequestOrigin> origin = ParseSerializedOrigin(source.origin);
  if (!origin) {
    log::Warn("a page message came with an origin that does not parse; it gets no reply");
    return;
  }

  MessageReplyTarget target;
  target.callback = envelope->callback;
  target.error = envelope->error;
  // Must be read before cmd is moved into the request below. The answer to a channel fetch may not
  // use a channel itself, or a large body could be parked again instead of delivered.
  target.channels_allowed = envelope->cmd != kChannelDataFetch && !envelope->custom_protocol_ipc_blocked;
  target.webview_label = webview_label;

  InvokeRequest request;
  request.cmd = std::move(envelope->cmd);
  request.callback = envelope->callback;
  request.error = envelope->error;
  request.origin = std::move(*origin);
  request.body = std::move(envelope->payload);
  request.headers = std::move(envelope->headers);
  request.invoke_key = std::move(envelope->invoke_key);

  // The responder keeps this reference and may run after this function returns, so the queue must
  // outlive it.
  ChannelDataQueue& channel_data = services.channel_data;
  services.dispatcher.Dispatch(*webview, std::move(request),
                               InvokeResponder([&channel_data, reply = std::move(reply), target,
                                                ticket = std::move(ticket)](InvokeResponse response) mutable {
                                 reply(MessageReplyScript(std::move(response), target, channel_data));
                                 // Answered: the message no longer counts as held, whoever keeps the
                                 // responder.
                                 reply = nullptr;
                                 ticket.reset();
                               }));
}

}  // namespace orvane::bridge
