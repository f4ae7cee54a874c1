#pragma once
// The `webview` command family: the web views of the application, where they
// sit in their windows and how large they are, and the web view changes no
// page is granted.
//
// Commands that take a `label` (text) act on the calling web view when it is
// absent and on the web view with that label when present, or fail with
// "webview not found". Positions and sizes are physical. Arguments are decoded
// on the calling thread; web views are read on the main thread, posted there
// from any other thread ("failed to receive message" once the loop is gone).

#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "platform/event_loop.h"

namespace orvane::host {
class WindowDirectory;
}  // namespace orvane::host

namespace orvane::families {

inline constexpr char kWebviewNotFound[] = "webview not found";
inline constexpr char kWebviewBoundsError[] = "failed to get webview bounds: ";

const std::vector<std::string>& WebviewCommands();

bridge::CommandModule WebviewFamily(host::WindowDirectory& host, platform::EventLoop& loop);

}  // namespace orvane::families
