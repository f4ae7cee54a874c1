#pragma once
// The handler of page messages (`window.ipc.postMessage` with one string), the
// fallback transport when the page cannot reach the `ipc` scheme:
//   web view gone          the message is dropped
//   envelope does not parse  `console.error("JSON error: ...")` in the page, no callback
//   wrong invoke key       no reply (dispatch drops it)
//   otherwise              dispatch; the answer is a script evaluated in the
//                          page (bridge/message_reply.h)
// Called on the main thread.

#include <string>

#include "bridge/channel_data.h"
#include "bridge/dispatcher.h"
#include "bridge/webview_directory.h"

namespace orvane::bridge {

// `page_url` is the URL of the sending document.
void HandleMessage(const std::string& webview_label, const std::string& message, const std::string& page_url,
                   WebviewDirectory& webviews, const Dispatcher& dispatcher, ChannelDataQueue& channel_data);

}  // namespace orvane::bridge
