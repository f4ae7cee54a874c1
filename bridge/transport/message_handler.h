#pragma once
// The handler of page messages (`window.ipc.postMessage` with one string), the
// fallback transport when the page cannot reach the `ipc` scheme. A message is
// judged by the origin of the document that sent it, as the engine knows it
// (read in the web process, bridge/request_origin.h),
// and every answer is a script evaluated in the document that sent it:
//   web view gone            the message is dropped
//   no invoke key            the message is dropped, with one line on standard
//                            error: the key is read from the text without
//                            building a tree (support/json_member_scan.h), so a
//                            page without the key costs one pass over its text
//   too many waiting         the web view already has the most messages the
//                            host holds until their answer (pending_messages.h):
//                            dropped, with `console.error(<the limit text>)` in
//                            the sending document within the console budget
//   envelope does not parse  `console.error("JSON error: ...")` in the sending
//                            document, within the web view's console budget;
//                            no callback
//   otherwise                dispatch (which compares the parsed key again);
//                            the answer runs the page's callback
//                            (bridge/transport/message_reply.h)
// Called on the main thread.

#include <string>

#include "bridge/dispatcher.h"
#include "bridge/transport/channel_data.h"
#include "bridge/transport/console_budget.h"
#include "bridge/transport/pending_messages.h"
#include "bridge/webview_directory.h"
#include "engine/web_view_creation.h"

namespace orvane::bridge {

struct MessageServices {
  const WebviewDirectory& webviews;
  const Dispatcher& dispatcher;
  ChannelDataQueue& channel_data;
  ConsoleBudget& console;
  PendingMessages& pending;
};

void HandleMessage(const std::string& webview_label, const std::string& message, const engine::MessageSource& source,
                   engine::MessageReply reply, const MessageServices& services);

}  // namespace orvane::bridge
