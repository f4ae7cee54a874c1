/*
 * Stateless decisions on plain values: a key press becomes a browser action, a navigation's cause
 * and modifiers become a yes or no, and a count becomes text. Nothing is carried out here; the
 * caller acts on the result.
 */
#include "engine/policy/browser_input.h"

namespace orvane::engine {

BrowserAction BrowserActionFor(const KeyPress& press) {
  // Tested before the key, so Alt+F5 and Ctrl+Alt+R both give kNone.
  if (press.alt) return BrowserAction::kNone;
  switch (press.key) {
    case BrowserKey::kF5:
      return press.ctrl || press.shift ? BrowserAction::kReloadBypassingCache : BrowserAction::kReload;
    case BrowserKey::kR:
      if (!press.ctrl) return BrowserAction::kNone;
      return press.shift ? BrowserAction::kReloadBypassingCache : BrowserAction::kReload;
    case BrowserKey::kP:
      return press.ctrl && !press.shift ? BrowserAction::kPrint : BrowserAction::kNone;
    case BrowserKey::kF:
      return press.ctrl && !press.shift ? BrowserAction::kFind : BrowserAction::kNone;
    case BrowserKey::kOther:
      break;
  }
  return BrowserAction::kNone;
}

bool AsksForNewWindow(NavigationCause cause, unsigned mouse_button, bool ctrl, bool shift) {
  switch (cause) {
    case NavigationCause::kLinkClick:
      // Button 0 counts here when Ctrl or Shift is held, unlike for a form.
      return ctrl || shift || mouse_button == 2;
    case NavigationCause::kFormSubmission:
      // Only a click on a submit button: Shift+Enter or Ctrl+Enter typed in a
      // field sends the form here, as users of a web app expect.
      return mouse_button != 0 && (ctrl || shift || mouse_button == 2);
    case NavigationCause::kOther:
      break;
  }
  return false;
}

std::string MatchCountText(unsigned count, unsigned limit) {
  if (count == 0) return "No matches";
  // A limit of 0 means no limit. With limit 100, a count of 100 reads "100 matches" and 101 reads
  // "More than 100 matches".
  if (limit != 0 && count > limit) return "More than " + std::to_string(limit) + " matches";
  if (count == 1) return "1 match";
  return std::to_string(count) + " matches";
}

}  // namespace orvane::engine
