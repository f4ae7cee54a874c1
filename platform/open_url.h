#pragma once
// Opening an address the way a desktop user expects: with the handler the user
// chose for its kind (browser, mail program, telephony program, file manager),
// or with a named program.

#include <string>

#include "platform/child_watch.h"
#include "support/result.h"

namespace orvane::platform {

// Opens `address` with the user's default handler (`xdg-open`, or `gio open`
// where `xdg-open` is not installed). The address is handed over as one
// argument, unchanged. Does not wait for the handler: the child watch reaps it
// when it ends and then runs `ended` (never, when nothing was started). Fails
// with the operating system's text when no handler can be started.
Status OpenWithDefaultHandler(const std::string& address, ChildEnded ended = {});

// Opens `address` with `program`, one of the program names a page may choose
// ("open", "start", "xdg-open", "gio", "gnome-open", "kde-open", "wslview",
// "firefox", "google-chrome", "chromium", "safari"), mapped to the program that
// does the same here. The address is always exactly one argument. `ended` as
// for OpenWithDefaultHandler.
Status OpenWithProgram(const std::string& program, const std::string& address, ChildEnded ended = {});

}  // namespace orvane::platform
