#pragma once
// The widget tree the engine builds in each of its windows, on GTK 3:
//
//   GtkWindow
//     GtkBox (vertical)         frame: the menu bar slot, then the client area
//       [GtkMenuBar]            attached by SetMenuBar; outside the client area
//       GtkOverlay              the client area: the page's viewport
//         GtkBox (vertical)     the window's web views
//         GtkBox  top edge      over the page: find bar, permission prompts
//         GtkBox  bottom edge   over the page: the download bar
//
// The bars the engine shows for a page are drawn over it, at the client
// area's top or bottom edge across its whole width, so showing one changes
// neither the web view's place and size nor the page's viewport. An edge is
// shown only while one of its bars is, so an empty edge takes no input.
// Included by the WebKitGTK engine and desktop code only. Main thread.

#include <gtk/gtk.h>

namespace orvane::engine::webkit {

struct WindowLayout {
  GtkWidget* frame = nullptr;
  GtkWidget* client = nullptr;
  GtkWidget* views = nullptr;
  GtkWidget* top = nullptr;
  GtkWidget* bottom = nullptr;
};

// Builds the tree inside `window`, which has no child yet, and shows it.
WindowLayout BuildWindowLayout(GtkWidget* window);

// Puts `bar` (floating or not) above the client area in place of the menu bar
// the window had, which is destroyed; null only removes it.
void SetMenuBar(const WindowLayout& layout, GtkWidget* bar);

// The top or bottom edge of the client area that holds `view`; null when the
// view is not inside a window the engine built.
GtkWidget* TopEdgeOf(GtkWidget* view);
GtkWidget* BottomEdgeOf(GtkWidget* view);

// Adds `bar` to `edge` (after the bars it holds); the edge is shown while any
// of its bars is.
void AddToEdge(GtkWidget* edge, GtkWidget* bar);

}  // namespace orvane::engine::webkit
