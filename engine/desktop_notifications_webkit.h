#pragma once
// Notifications of pages appear as desktop notifications: each one the engine
// asks to show (after the page's origin was allowed to) goes to the desktop's
// notification service (org.freedesktop.Notifications on the session bus).
//
// WebKitGTK would show them itself, but it asks the service for its
// capabilities synchronously with a 20 ms limit when the first notification
// comes, and gives up for the rest of the process when the answer is late (a
// busy machine, a service that starts on demand). Here every call is
// asynchronous: a late service delays a notification, never loses the next.
//
// A click on the notification (its default action) is reported to the page as
// the notification's click and brings its window to the front; a notification
// the page closes is withdrawn from the desktop.
//
// With ORVANE_LOG=debug: "notification shown: <title>" once the service took it.
// Main thread only. For WebKitGTK files only.

#include <webkit2/webkit2.h>

namespace orvane::engine::webkit_ui {

// Shows the notifications of `view` on the desktop.
void ShowDesktopNotifications(WebKitWebView* view);

}  // namespace orvane::engine::webkit_ui
