#pragma once
// The `window` command family: what a page may ask about its window, the
// displays and the pointer, and the window changes no page is granted.
//
// Every command takes an optional `label` (text): absent, the window of the
// calling web view; present, the window with that label, or "window not found".
// Replies are physical (window_values.h). Arguments are decoded on the calling
// thread; the window is read and changed on the main thread, posted there from
// any other thread ("failed to receive message" once the loop is gone).

#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "platform/event_loop.h"

namespace orvane::host {
class WindowDirectory;
}  // namespace orvane::host

namespace orvane::families {

inline constexpr char kWindowNotFound[] = "window not found";

// The command names the family answers, granted and not.
const std::vector<std::string>& WindowCommands();

bridge::CommandModule WindowFamily(host::WindowDirectory& host, platform::EventLoop& loop);

}  // namespace orvane::families
