#include "bridge/transport/scheme_handler.h"

#include "bridge/request_limits.h"
#include "bridge/transport/scheme_reply.h"
#include "bridge/transport/scheme_request.h"

namespace orvane::bridge {

void HandleSchemeRequest(const engine::SchemeRequest& request, const engine::SchemeBodyReader& read_body,
                         const engine::SchemeResponder& respond, const WebviewDirectory& webviews,
                         const Dispatcher& dispatcher) {
  auto reply = [&respond](engine::SchemeResponse response) { respond(WithCors(std::move(response))); };
  if (request.method == "OPTIONS") return reply(PreflightReply());
  if (request.method != "POST") return reply(TextReply(405, kMethodNotAllowedText));

  std::optional<WebviewInfo> webview = webviews.FindWebview(request.webview_label);
  if (!webview) return reply(TextReply(500, kWebviewGoneText));

  Result<SchemeRequestHead> head = ParseSchemeRequestHead(request);
  if (!head) return reply(TextReply(500, head.message()));
  if (!dispatcher.CheckKey(head->invoke_key)) return respond(engine::SchemeResponse::Refusal());

  std::string bytes = read_body ? read_body(kMaxRequestBodyBytes) : std::string();
  if (bytes.size() > kMaxRequestBodyBytes) return reply(TextReply(413, BodyTooLargeText()));
  Result<InvokeBody> body = DecodeSchemeBody(head->body_kind, std::move(bytes));
  if (!body) return reply(TextReply(500, body.message()));

  InvokeRequest invoke;
  invoke.cmd = std::move(head->cmd);
  invoke.callback = head->callback;
  invoke.error = head->error;
  invoke.origin = std::move(head->origin);
  invoke.body = std::move(*body);
  invoke.headers = std::move(head->headers);
  invoke.invoke_key = std::move(head->invoke_key);
  dispatcher.Dispatch(*webview, std::move(invoke), InvokeResponder([respond](InvokeResponse response) {
    respond(WithCors(ReplyFor(std::move(response))));
  }));
}

}  // namespace orvane::bridge
