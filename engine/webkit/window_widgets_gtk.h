#pragma once
// The engine's windows as GTK widgets, for desktop code outside the engine
// that shows its own parts in them (the GTK menus): it finds a window by its
// label and hands the engine its menu bar, and the engine places it. The
// engine owns the window's widget tree (engine/webkit/window_layout_gtk.h); nothing
// outside it packs widgets into that tree. Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::engine::webkit {

class WindowWidgets {
 public:
  struct WindowParts {
    GtkWindow* toplevel = nullptr;
    // The client area: the page's viewport, below the menu bar. Client
    // coordinates start at its corner.
    GtkWidget* client_area = nullptr;
    // The window's first web view; null while it has none.
    WebKitWebView* first_view = nullptr;
  };

  virtual ~WindowWidgets() = default;

  // The labels of every window, in no particular order.
  virtual std::vector<std::string> WindowLabels() const = 0;
  virtual std::optional<WindowParts> FindWindow(const std::string& label) const = 0;
  // Shows `bar` above the client area of the window, in place of the menu bar
  // it showed (which is destroyed); null removes the bar. The engine takes
  // `bar`; for an unknown label it is destroyed.
  virtual void SetMenuBar(const std::string& label, GtkWidget* bar) = 0;
};

}  // namespace orvane::engine::webkit
