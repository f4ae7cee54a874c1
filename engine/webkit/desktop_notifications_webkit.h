#pragma once
// Notifications of pages appear as desktop notifications: each one the engine
// asks to show (after the page's origin was allowed to) goes to the desktop's
// notification service (org.freedesktop.Notifications on the session bus).
//
// WebKitGTK would show them itself, but it asks the service for its
// capabilities synchronously with a 20 ms limit when the first notification
// comes, gives up for the rest of the process when the answer is late (a busy
// machine, a service that starts on demand), and sends the page's text as it
// is. Here every call is asynchronous: a late service delays a notification,
// never loses the next.
//
// Before the first notification the service is asked what it can do
// (GetCapabilities); the answer is kept for that service (its unique bus name)
// and asked again when another process takes the name. Every notification goes
// to the service that answered, with its text made for it
// (engine/policy/notification_text.h): escaped for a service that renders markup,
// the page's origin shown.
//
// One web view holds at most kMaxNotificationsHeld notifications on the
// desktop or on their way there; a page that asks for more, or for one whose
// text is longer than kMaxNotificationTextBytes, is refused: its notification
// is closed (the page hears its `close`) and a warning goes to standard error
// (the first refusal at once, then at most one line every 10 s with the count).
//
// A click on the notification (its default action) is reported to the page as
// the notification's click and brings its window to the front; a notification
// the page closes is withdrawn from the desktop, and one the desktop closes is
// closed for the page.
//
// With ORVANE_LOG=debug: "notification shown: <title>" once the service took it.
// Main thread only. For WebKitGTK files only.

#include <webkit2/webkit2.h>

namespace orvane::engine::webkit {

// Shows the notifications of `view` on the desktop.
void ShowDesktopNotifications(WebKitWebView* view);

}  // namespace orvane::engine::webkit
