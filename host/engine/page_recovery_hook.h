#pragma once
// Connects a WebKit web view to its PageRecovery (host/page_recovery.h): the
// web process ending, failed main-frame loads, commits, the retry timer and
// GLib's network monitor. The WebKit side is in page_recovery_webkit.cpp.

#include <string>

struct _WebKitWebView;

namespace orvane::host {

// Main thread. `home_url`: the address the view opens (empty: the view never
// shows the offline page, only recovers from its web process ending). What this
// sets up is released when the view is destroyed.
void WatchPageRecovery(_WebKitWebView* view, const std::string& home_url);

}  // namespace orvane::host
