#pragma once
// What the web view does by itself with keys and clicks that the page leaves
// alone: the browser shortcuts (reload, print, find in page) and the clicks
// that ask for a new browsing context. Plain decisions, so every engine takes
// them the same way; the engine translates its own key and click records into
// these.
//
// Order of events, whatever the engine: a key goes to the page first. Only a
// key whose keydown the page did not cancel (and that the page's own default
// handling did not consume, such as typing into a field) reaches
// BrowserActionFor. A click first runs the page's handlers; only when it then
// starts a navigation is AsksForNewWindow asked.

#include <string>

namespace orvane::engine {

// The keys that have a browser meaning; everything else is kOther.
enum class BrowserKey { kF5, kR, kP, kF, kOther };

struct KeyPress {
  BrowserKey key = BrowserKey::kOther;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;  // Alt, Super or Meta: never a browser shortcut here
};

enum class BrowserAction {
  kNone,
  kReload,                // F5, Ctrl+R
  kReloadBypassingCache,  // Ctrl+F5, Shift+F5, Ctrl+Shift+R
  kPrint,                 // Ctrl+P: the print dialog
  kFind,                  // Ctrl+F: the find bar
};

// The shortcut a key the page left alone stands for. Called only when the
// view's browser accelerator keys are on.
BrowserAction BrowserActionFor(const KeyPress& press);

// How a navigation was started, as far as the new-window decision cares.
enum class NavigationCause { kLinkClick, kFormSubmission, kOther };

// Whether a navigation asks for a new browsing context by the way the user
// started it: a link followed, or a form sent by clicking its button, with
// Ctrl or Shift held or with the middle button (2). `mouse_button` is 0 when
// no button started it (a key). Such a request opens nothing in place; it goes
// to the new-window policy instead. A form sent from the keyboard, reloads,
// history moves and script navigations never do.
bool AsksForNewWindow(NavigationCause cause, unsigned mouse_button, bool ctrl, bool shift);

// The find bar's match count in plain words: "No matches", "1 match",
// "3 matches", and "More than N matches" when the engine stopped counting at
// `limit`.
std::string MatchCountText(unsigned count, unsigned limit);

}  // namespace orvane::engine
