#pragma once
// What a page's notification says on the desktop, decided from what the
// desktop's notification service says it can do (its capabilities).
//
// A page's title and body are plain text (a page cannot mark anything up), so
// a service that renders markup in the body (`body-markup`) gets the body with
// every markup character escaped: what the page wrote is shown as written, and
// no link (`body-hyperlinks`) or image survives to be clicked or loaded. The
// summary is plain text for every service. The page's origin is shown on the
// body's first line, or before the title when the service shows no body.
//
// Long texts are cut at a character boundary with "…": a notification shows a
// few lines, and a page must not make the host copy megabytes to the desktop.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine {

// The characters of a page's title kept for the summary. A summary is one line.
inline constexpr size_t kMaxNotificationTitleChars = 200;
// The characters of a page's body kept for the desktop: more than any service
// shows in a notification, little enough to cost nothing to send.
inline constexpr size_t kMaxNotificationBodyChars = 1000;

// The capabilities of a notification service that change what is sent.
struct NotificationService {
  bool body = true;         // shows a body
  bool body_markup = true;  // renders markup in the body
  bool body_hyperlinks = false;
};

// The service as its GetCapabilities answer describes it.
NotificationService NotificationServiceFrom(const std::vector<std::string>& capabilities);

// A service whose capabilities could not be learned: treated as one that shows
// the body and renders markup, so the text is escaped (shown with its
// entities, at worst) and never rendered.
inline constexpr NotificationService kUnknownNotificationService{};

struct DesktopNotificationText {
  std::string summary;
  std::string body;
};

// The summary and body sent to `service` for a notification of the page of
// `origin` (its serialized origin) with the page's `title` and `body` (UTF-8;
// invalid sequences are repaired).
DesktopNotificationText ComposeNotificationText(std::string_view origin, std::string_view title, std::string_view body,
                                                const NotificationService& service);

}  // namespace orvane::engine
