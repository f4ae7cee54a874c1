#include "engine/policy/notification_text.h"

#include "support/markup_escape.h"
#include "support/utf8.h"

namespace orvane::engine {
namespace {

// `text` repaired to valid UTF-8 and cut to `max_chars` code points, with "…"
// in place of what was cut.
std::string Clip(std::string_view text, size_t max_chars) {
  std::string valid = utf8::Repair(text);
  size_t pos = 0;
  for (size_t chars = 0; pos < valid.size(); ++chars) {
    if (chars == max_chars) {
      valid.resize(pos);
      valid += "\u2026";
      break;
    }
    utf8::Next(valid, pos);
  }
  return valid;
}

}  // namespace

NotificationService NotificationServiceFrom(const std::vector<std::string>& capabilities) {
  NotificationService service{false, false, false};
  for (const std::string& c : capabilities) {
    if (c == "body") service.body = true;
    if (c == "body-markup") service.body_markup = true;
    if (c == "body-hyperlinks") service.body_hyperlinks = true;
  }
  // A service that renders links in the body renders markup there, whether or
  // not it says so: the body is escaped for it too.
  if (service.body_hyperlinks) service.body_markup = true;
  return service;
}

DesktopNotificationText ComposeNotificationText(std::string_view origin, std::string_view title, std::string_view body,
                                                const NotificationService& service) {
  std::string shown_origin = utf8::Repair(origin);
  std::string shown_title = Clip(title, kMaxNotificationTitleChars);
  if (!service.body) return {shown_origin + ": " + shown_title, ""};
  std::string text = shown_origin;
  std::string shown_body = Clip(body, kMaxNotificationBodyChars);
  if (!shown_body.empty()) text += "\n" + shown_body;
  return {shown_title, service.body_markup ? markup::Escape(text) : text};
}

}  // namespace orvane::engine
