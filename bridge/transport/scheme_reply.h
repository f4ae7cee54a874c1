#pragma once
// Replies of the `ipc` custom scheme. Every reply, whatever its kind, ends with
// the headers `Access-Control-Allow-Origin: *` and
// `Access-Control-Expose-Headers: Bridge-Response`, so page code on any origin
// can read the reply and its `Bridge-Response` header.

#include <string>

#include "bridge/invoke.h"
#include "engine/scheme_serving.h"

namespace orvane::bridge {

inline constexpr char kMethodNotAllowedText[] = "only POST and OPTIONS are allowed";
inline constexpr char kWebviewGoneText[] = "failed to acquire webview reference";

// 200 with `Bridge-Response` ok (JSON text as application/json, bytes as
// application/octet-stream) or error (the error value as application/json).
engine::SchemeResponse ReplyFor(InvokeResponse response);
// A protocol failure: `status` with a text/plain body.
engine::SchemeResponse TextReply(int status, std::string text);
// The answer to OPTIONS: 200, empty, `Access-Control-Allow-Headers: *`.
engine::SchemeResponse PreflightReply();
// Appends the two CORS headers every reply carries.
engine::SchemeResponse WithCors(engine::SchemeResponse reply);

}  // namespace orvane::bridge
