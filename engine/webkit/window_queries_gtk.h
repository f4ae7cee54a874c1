#pragma once
// The window, display and pointer operations of the engine adapter on GTK 3,
// for the window family. Included by the WebKitGTK engine only (the desktop libraries).
// Every function runs on the main thread. `window` is a GtkWindow, `client`
// its client area (engine/webkit/window_layout_gtk.h), whose allocation is the
// client area's rectangle: the menu bar lies outside it, the bars drawn over
// the page inside it.

#include <gtk/gtk.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/web_view_creation.h"
#include "engine/webkit/window_layout_gtk.h"
#include "engine/window_facts.h"

namespace orvane::engine::webkit {

// Keeps the flags GTK has no getter for (maximizable, minimizable, always on
// top, the size limits) with the window.
void RememberWindowParams(GtkWidget* window, const WindowParams& params);
// The theme set for the window; nullopt lets it follow the system again.
void RememberWindowTheme(GtkWidget* window, std::optional<config::Theme> theme);
std::optional<config::Theme> RememberedWindowTheme(GtkWidget* window);
// GTK 3's one dark-variant switch for the whole process (WebKitGTK derives the
// pages' prefers-color-scheme from it). Set only when it changes: every set
// reloads the theme's style sheets, which costs tens of milliseconds.
void PreferDarkVariant(bool dark);

WindowFacts QueryWindow(GtkWidget* window, GtkWidget* client);
// The view's rectangle relative to the client area, in logical pixels, and its scale.
Result<std::pair<LogicalRect, double>> ViewBounds(GtkWidget* view, GtkWidget* client);

std::vector<MonitorFacts> Monitors();
std::optional<MonitorFacts> PrimaryMonitor();
std::optional<MonitorFacts> MonitorOfWindow(GtkWidget* window);
std::optional<PointerFacts> Pointer();

Status RunWindowAction(GtkWidget* window, WindowAction action);
Status SetWindowFlag(GtkWidget* window, WindowFlag flag, bool value);
// A size asked for is the client area's: what the window shows outside it
// (its menu bar) comes on top.
Status SetWindowGeometry(GtkWidget* window, const WindowLayout& layout, WindowGeometry which,
                         std::optional<LogicalRect> value);

}  // namespace orvane::engine::webkit
