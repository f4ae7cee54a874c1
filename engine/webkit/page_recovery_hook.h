#pragma once
// Connects a WebKit web view to its PageRecovery (engine/policy/page_recovery.h): the
// web process ending, failed main-frame loads, commits, the retry timer and
// GLib's network monitor. The WebKit side is in page_recovery_webkit.cpp.

#include <string>

struct _WebKitWebView;

namespace orvane::engine::webkit {

// Main thread. What this sets up is released when the view is destroyed.
void WatchPageRecovery(_WebKitWebView* view);

// Main thread. Called with every address the engine is asked to navigate the
// view to; the first is the view's home, whose origin gets the offline page.
// A view that never navigates to an address (HTML content) never shows it.
void NoteNavigation(_WebKitWebView* view, const std::string& url);

}  // namespace orvane::engine::webkit
