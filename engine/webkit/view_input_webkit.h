#pragma once
// The web view's own keys, clicks and gestures on WebKitGTK: the browser
// shortcuts for keys the page left alone, the find bar, clicks that ask for a
// new window, and pinch zoom. Included by the WebKitGTK engine only. Every
// function runs on the main thread.
//
// Keys reach the page first. WebKitGTK sends each key press to the web process
// and stops it in the view; when the page did not handle it (its keydown was
// not cancelled and no default action of the page consumed it), WebKit puts the
// same event through GTK again, where the view lets it pass. A handler that
// runs after the view's own therefore sees exactly the keys the page left
// alone; that is where F5, Ctrl+R, Ctrl+P and Ctrl+F take effect (decisions:
// engine/policy/browser_input.h).
//
// Zoom: WebKitGTK does not zoom on Ctrl+wheel or Ctrl+plus by itself (wheel
// events go to the page, and the ones it does not use go up the widget tree),
// so nothing is blocked there and the page gets its wheel events with ctrlKey.
// The one zoom WebKitGTK does on its own is the pinch (touchpad or touch
// screen), through a GtkGestureZoom on the view that magnifies the page; that
// gesture is what SetPinchZoom switches.

#include <webkit2/webkit2.h>

namespace orvane::engine::webkit {

// Sets up the browser shortcuts (on until SetBrowserKeys turns them off) and
// the find bar for `view`, which must already sit in its window's container
// box. Everything is released when the view is destroyed.
void InstallViewInput(WebKitWebView* view);

// Browser accelerator keys on or off: off, no key the page leaves alone
// reloads, prints or finds.
void SetBrowserKeys(WebKitWebView* view, bool enabled);

// Pinch zoom on or off. Off, a pinch magnifies nothing; the page still gets
// its touch and wheel events.
void SetPinchZoom(WebKitWebView* view, bool enabled);

// Whether a navigation asks for a new browsing context by the way it was
// started (Ctrl+click, Shift+click, middle click on a link or submit button).
bool AsksForNewWindow(WebKitNavigationAction* action);

}  // namespace orvane::engine::webkit
