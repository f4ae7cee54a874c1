/*
 * Builds the engine's response objects for the custom scheme. ReplyFor, TextReply and
 * PreflightReply share the local Reply helper for status, reason and body, then add headers of
 * their own. None of them adds the CORS headers, so the caller must pass the result through
 * WithCors exactly once, as it appends without looking for existing ones.
 */
#include "bridge/transport/scheme_reply.h"

namespace orvane::bridge {
namespace {

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 500:
      return "Internal Server Error";
    default:
      return "";
  }
}

engine::SchemeResponse Reply(int status, std::string content_type, std::string body) {
  engine::SchemeResponse reply;
  reply.status = status;
  reply.reason = ReasonPhrase(status);
  // An empty type means no Content-Type header at all, which the preflight answer relies on.
  if (!content_type.empty()) reply.headers.emplace_back("Content-Type", std::move(content_type));
  reply.body = std::move(body);
  return reply;
}

}  // namespace

engine::SchemeResponse ReplyFor(InvokeResponse response) {
  // Both ok and the kind are read before TakeData consumes the response.
  const bool ok = response.ok();
  const char* type = response.kind() == InvokeResponse::Kind::kOkRaw ? "application/octet-stream" : "application/json";
  // A failed command is also sent as 200; the page tells it from a success only by the
  // Bridge-Response header.
  engine::SchemeResponse reply = Reply(200, type, std::move(response).TakeData());
  reply.headers.emplace_back("Bridge-Response", ok ? "ok" : "error");
  return reply;
}

engine::SchemeResponse TextReply(int status, std::string text) { return Reply(status, "text/plain", std::move(text)); }

engine::SchemeResponse PreflightReply() {
  engine::SchemeResponse reply = Reply(200, "", "");
  reply.headers.emplace_back("Access-Control-Allow-Headers", "*");
  return reply;
}

engine::SchemeResponse WithCors(engine::SchemeResponse reply) {
  reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
  reply.headers.emplace_back("Access-Control-Expose-Headers", "Bridge-Response");
  return reply;
}

}  // namespace orvane::bridge
