#pragma once
// The handler of the `ipc` custom scheme, one request at a time:
//   OPTIONS               200, empty, Access-Control-Allow-Headers: *
//   not POST              405 "only POST and OPTIONS are allowed"
//   web view gone         500 "failed to acquire webview reference"
//   head does not parse   500 with the parse message (bridge/transport/scheme_request.h)
//   wrong invoke key      refused without a reply (the page's fetch fails as a
//                         network error; the engine releases the request at
//                         once), and the body is never read
//   body over the limit   413 "request body is larger than the limit of ..."
//                         (bridge/request_limits.h); the rest is never read
//   body does not parse   500 with the JSON parser's message
//   otherwise             dispatch; the command's answer comes back as 200 with
//                         Bridge-Response ok or error (bridge/transport/scheme_reply.h)
// Every reply carries the two CORS headers. Called on the main thread.

#include "bridge/dispatcher.h"
#include "bridge/webview_directory.h"
#include "engine/scheme_serving.h"

namespace orvane::bridge {

inline constexpr char kIpcScheme[] = "ipc";

void HandleSchemeRequest(const engine::SchemeRequest& request, const engine::SchemeBodyReader& read_body,
                         const engine::SchemeResponder& respond, const WebviewDirectory& webviews,
                         const Dispatcher& dispatcher);

}  // namespace orvane::bridge
