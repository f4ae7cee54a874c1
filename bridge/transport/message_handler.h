#pragma once
// The handler of page messages (`window.ipc.postMessage` with one string), the
// fallback transport when the page cannot reach the `ipc` scheme. A message is
// judged by the origin of the document that sent it, as the engine knows it
// (read in the web process, bridge/request_origin.h),
// and every answer is a script evaluated in the document that sent it:
//   web view gone            the message is dropped
//   envelope does not parse  `console.error("JSON error: ...")` in the sending
//                            document, within the web view's console budget;
//                            no callback
//   wrong invoke key         no reply (dispatch drops it)
//   otherwise                dispatch; the answer runs the page's callback
//                            (bridge/transport/message_reply.h)
// Called on the main thread.

#include <string>

#include "bridge/dispatcher.h"
#include "bridge/transport/channel_data.h"
#include "bridge/transport/console_budget.h"
#include "bridge/webview_directory.h"
#include "engine/webview_attributes.h"

namespace orvane::bridge {

struct MessageServices {
  const WebviewDirectory& webviews;
  const Dispatcher& dispatcher;
  ChannelDataQueue& channel_data;
  ConsoleBudget& console;
};

void HandleMessage(const std::string& webview_label, const std::string& message, const engine::MessageSource& source,
                   engine::MessageReply reply, const MessageServices& services);

}  // namespace orvane::bridge
