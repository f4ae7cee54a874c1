/*
 * Reads and changes windows, monitors and the pointer through GTK 3 and GDK, knowing widgets but
 * no engine ids. Settings that GTK cannot report live in a KeptState attached to the window:
 * setters write it, QueryWindow reads it, and two helpers turn it into window manager hints. A
 * window has no GdkWindow until it is realized, so several functions take a second path or do
 * nothing before that. RememberWindowParams belongs before realization, because the signal it
 * connects sends the first set of functions.
 */
#include "engine/webkit/window_queries_gtk.h"

#include <algorithm>
#include <limits>

#include "support/handoff.h"

namespace orvane::engine::webkit {
namespace {

// What GTK cannot be asked about a window, kept on the window object.
struct KeptState {
  // These defaults hold for a window whose parameters were never remembered.
  bool maximizable = true, minimizable = true, always_on_top = false;
  // Empty means that the window follows the system theme.
  std::optional<config::Theme> theme;
  // Only width and height are used; an empty value means no limit.
  std::optional<LogicalRect> min_size, max_size;
};

constexpr char kKeptKey[] = "orvane-window-kept";

// Creates the state on first use, so readers need no null check. The reference is good for as long
// as the window object exists.
KeptState& Kept(GtkWidget* window) {
  auto* kept = static_cast<KeptState*>(g_object_get_data(G_OBJECT(window), kKeptKey));
  if (!kept) {
    kept = handoff::HandOff(std::make_unique<KeptState>());
    // The window owns the state from here on and runs the delete function when it is finalized.
    g_object_set_data_full(G_OBJECT(window), kKeptKey, kept, handoff::DeleteHandedOff<KeptState>);
  }
  return *kept;
}

LogicalRect RectOf(const GdkRectangle& r) {
  return LogicalRect{double(r.x), double(r.y), double(r.width), double(r.height)};
}

MonitorFacts FactsOf(GdkMonitor* monitor) {
  MonitorFacts m;
  const char* model = gdk_monitor_get_model(monitor);
  // GDK may not know the model, in which case the name keeps its default.
  if (model) m.name = model;
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  m.geometry = RectOf(r);
  // The work area leaves out panels and docks, in the same logical coordinates as the geometry.
  gdk_monitor_get_workarea(monitor, &r);
  m.work_area = RectOf(r);
  m.scale_factor = gdk_monitor_get_scale_factor(monitor);
  return m;
}

// The decorations and functions the window manager offers, from the kept flags.
void ApplyFunctions(GtkWidget* window) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  // Nothing to tell before realization; the kept flags are read again by the realize handler.
  if (!gdk) return;
  const KeptState& kept = Kept(window);
  // The set is replaced as a whole, so it is built up from the functions allowed. A window that is
  // only barred from minimizing gets move, resize, maximize and close.
  int functions = GDK_FUNC_MOVE;
  if (gtk_window_get_resizable(GTK_WINDOW(window))) functions |= GDK_FUNC_RESIZE;
  if (kept.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (kept.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (gtk_window_get_deletable(GTK_WINDOW(window))) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gdk, GdkWMFunction(functions));
}

void ApplySizeLimits(GtkWidget* window) {
  // GTK replaces the hints as a whole too. Both limits are sent each time, or setting a maximum
  // would drop the minimum; with neither kept, the mask is 0 and the window is free of both.
  const KeptState& kept = Kept(window);
  GdkGeometry geometry{};
  int hints = 0;
  if (kept.min_size) {
    geometry.min_width = static_cast<int>(kept.min_size->width);
    geometry.min_height = static_cast<int>(kept.min_size->height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (kept.max_size) {
    // Capped before the cast: a maximum width of 100000 becomes 32767, the largest short.
    geometry.max_width = static_cast<int>(std::min(kept.max_size->width, double(G_MAXSHORT)));
    geometry.max_height = static_cast<int>(std::min(kept.max_size->height, double(G_MAXSHORT)));
    hints |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GdkWindowHints(hints));
}

// Limits a coordinate to a million either way, because casting a double outside the range of int
// is undefined: 5e9 becomes 1000000. A NaN fails both comparisons and comes out as -1000000.
int Clamp(double v) { return static_cast<int>(std::max(-1e6, std::min(v, 1e6))); }

}  // namespace

// Records the settings without applying them to the window; the realize handler sends the
// functions later.
void RememberWindowParams(GtkWidget* window, const WindowParams& s) {
  KeptState& kept = Kept(window);
  kept.maximizable = s.maximizable;
  kept.minimizable = s.minimizable;
  kept.always_on_top = s.always_on_top;
  // One given side is enough and the other gets a neutral value: a minimum width of 400 alone is
  // kept as 400 x 0, a maximum width of 900 alone as 900 x 32767.
  if (s.min_width || s.min_height) kept.min_size = LogicalRect{0, 0, s.min_width.value_or(0), s.min_height.value_or(0)};
  if (s.max_width || s.max_height) {
    kept.max_size = LogicalRect{0, 0, s.max_width.value_or(G_MAXSHORT), s.max_height.value_or(G_MAXSHORT)};
  }
  // The window manager learns the functions when the window is realized.
  g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) { ApplyFunctions(w); }), nullptr);
}

void RememberWindowTheme(GtkWidget* window, std::optional<config::Theme> theme) { Kept(window).theme = theme; }
std::optional<config::Theme> RememberedWindowTheme(GtkWidget* window) { return Kept(window).theme; }

void PreferDarkVariant(bool dark) {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean now = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &now, nullptr);
  // Written only on a real change, so an equal value does not set off notifications across the
  // whole process.
  if (static_cast<bool>(now) != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

WindowFacts QueryWindow(GtkWidget* window, GtkWidget* client) {
  GtkWindow* w = GTK_WINDOW(window);
  WindowFacts f;
  f.scale_factor = gtk_widget_get_scale_factor(window);
  GdkWindow* gdk = gtk_widget_get_window(window);
  // Both are needed: the surface for the origin, the realized client area for its allocation.
  if (gdk && gtk_widget_get_realized(client)) {
    // The client area's place in the toplevel's surface (client-side
    // decorations included there) plus the surface's origin.
    int ox = 0, oy = 0;
    gdk_window_get_origin(gdk, &ox, &oy);
    GtkAllocation a;
    gtk_widget_get_allocation(client, &a);
    // With the surface at (100, 50) and the client area at (0, 37) in it, the inner rectangle
    // starts at (100, 87).
    f.inner = LogicalRect{double(ox + a.x), double(oy + a.y), double(a.width), double(a.height)};
    GdkRectangle frame;
    // The frame extents include the title bar and borders the window manager draws, if any.
    gdk_window_get_frame_extents(gdk, &frame);
    f.outer = RectOf(frame);
    GdkWindowState state = gdk_window_get_state(gdk);
    f.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    f.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
  } else {
    // Not on screen yet: what GTK will ask for.
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(w, &x, &y);
    gtk_window_get_size(w, &width, &height);
    // No decorations are known yet, so both rectangles are the same; fullscreen and minimized keep
    // their defaults.
    f.inner = f.outer = LogicalRect{double(x), double(y), double(width), double(height)};
  }
  const char* title = gtk_window_get_title(w);
  f.title = title ? title : "";
  f.maximized = gtk_window_is_maximized(w);
  f.focused = gtk_window_is_active(w);
  f.decorated = gtk_window_get_decorated(w);
  f.resizable = gtk_window_get_resizable(w);
  f.closable = gtk_window_get_deletable(w);
  f.visible = gtk_widget_get_visible(window);
  f.enabled = gtk_widget_get_sensitive(window);
  const KeptState& kept = Kept(window);
  f.maximizable = kept.maximizable;
  f.minimizable = kept.minimizable;
  f.always_on_top = kept.always_on_top;
  f.theme = kept.theme;
  return f;
}

Result<std::pair<LogicalRect, double>> ViewBounds(GtkWidget* view, GtkWidget* client) {
  // Before realization the allocation says nothing about where the view will be.
  if (!gtk_widget_get_realized(view)) return Error("the webview is not realized");
  int x = 0, y = 0;
  // Maps the view's top left corner into the client area. It fails when the two widgets share no
  // toplevel.
  if (!gtk_widget_translate_coordinates(view, client, 0, 0, &x, &y)) {
    return Error("the webview is not inside its window");
  }
  GtkAllocation a;
  gtk_widget_get_allocation(view, &a);
  return std::pair{LogicalRect{double(x), double(y), double(a.width), double(a.height)},
                   double(gtk_widget_get_scale_factor(view))};
}

std::vector<MonitorFacts> Monitors() {
  std::vector<MonitorFacts> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    // A monitor can be null, so the list may be shorter than the count.
    if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(FactsOf(m));
  }
  return out;
}

std::optional<MonitorFacts> PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  // Not every display has a primary monitor; on Wayland GDK gives null.
  GdkMonitor* m = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!m) return std::nullopt;
  return FactsOf(m);
}

std::optional<MonitorFacts> MonitorOfWindow(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* gdk = gtk_widget_get_window(window);
  GdkMonitor* m = nullptr;
  if (gdk) {
    // For a window that spans monitors GDK picks the one with the largest part of it.
    m = gdk_display_get_monitor_at_window(display, gdk);
  } else {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    // Without a surface the planned top left corner decides; a point outside all monitors gives
    // the nearest one.
    m = gdk_display_get_monitor_at_point(display, x, y);
  }
  if (!m) return std::nullopt;
  return FactsOf(m);
}

std::optional<PointerFacts> Pointer() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  double x = 0, y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  // The scale stays 1 when no monitor is found at the point.
  PointerFacts p{x, y, 1};
  if (GdkMonitor* m = gdk_display_get_monitor_at_point(display, int(x), int(y))) {
    p.scale_factor = gdk_monitor_get_scale_factor(m);
  }
  return p;
}

// Ok means that the request was made. Many of these go to the window manager, which may act later
// or not at all.
Status RunWindowAction(GtkWidget* window, WindowAction action) {
  GtkWindow* w = GTK_WINDOW(window);
  switch (action) {
    case WindowAction::kShow:
      gtk_widget_show(window);
      break;
    case WindowAction::kHide:
      gtk_widget_hide(window);
      break;
    case WindowAction::kCenter: {
      auto monitor = MonitorOfWindow(window);
      if (!monitor) break;
      int width = 0, height = 0;
      gtk_window_get_size(w, &width, &height);
      const LogicalRect& area = monitor->work_area;
      // Half of the free space goes on each side: an 800 wide window in a work area 1920 wide
      // starting at 0 lands at x = 560. A window larger than the area gets a negative offset and
      // is still centered.
      gtk_window_move(w, Clamp(area.x + (area.width - width) / 2), Clamp(area.y + (area.height - height) / 2));
      break;
    }
    case WindowAction::kMaximize:
      gtk_window_maximize(w);
      break;
    case WindowAction::kUnmaximize:
      gtk_window_unmaximize(w);
      break;
    case WindowAction::kMinimize:
      gtk_window_iconify(w);
      break;
    case WindowAction::kUnminimize:
      gtk_window_deiconify(w);
      break;
    case WindowAction::kFocus:
      gtk_window_present(w);
      break;
    case WindowAction::kClose:
      // Goes through delete-event, so the receiver can keep the window open; kDestroy below does
      // not ask.
      gtk_window_close(w);
      break;
    case WindowAction::kDestroy:
      gtk_widget_destroy(window);
      break;
    case WindowAction::kStartDragging: {
      auto pointer = Pointer();
      if (!pointer) return Error("the pointer position is not available");
      // GTK expects root coordinates here, which is what Pointer returns. Button 1 is the primary
      // button, whose release ends the drag.
      gtk_window_begin_move_drag(w, 1, int(pointer->x), int(pointer->y), GDK_CURRENT_TIME);
      break;
    }
  }
  return Ok();
}

Status SetWindowFlag(GtkWidget* window, WindowFlag flag, bool value) {
  GtkWindow* w = GTK_WINDOW(window);
  switch (flag) {
    case WindowFlag::kResizable:
      gtk_window_set_resizable(w, value);
      // ApplyFunctions reads the flag back from GTK or the kept state, so it has to follow the
      // change, here and in the cases below.
      ApplyFunctions(window);
      break;
    case WindowFlag::kMaximizable:
      Kept(window).maximizable = value;
      ApplyFunctions(window);
      break;
    case WindowFlag::kMinimizable:
      Kept(window).minimizable = value;
      ApplyFunctions(window);
      break;
    case WindowFlag::kClosable:
      gtk_window_set_deletable(w, value);
      ApplyFunctions(window);
      break;
    case WindowFlag::kEnabled:
      gtk_widget_set_sensitive(window, value);
      break;
    case WindowFlag::kDecorations:
      gtk_window_set_decorated(w, value);
      break;
    case WindowFlag::kAlwaysOnTop:
      // GTK has no getter for this, so the value is kept for QueryWindow.
      Kept(window).always_on_top = value;
      gtk_window_set_keep_above(w, value);
      break;
    case WindowFlag::kAlwaysOnBottom:
      gtk_window_set_keep_below(w, value);
      break;
    case WindowFlag::kFullscreen:
      if (value) {
        gtk_window_fullscreen(w);
      } else {
        gtk_window_unfullscreen(w);
      }
      break;
    case WindowFlag::kFocusable:
      gtk_window_set_accept_focus(w, value);
      break;
    case WindowFlag::kSkipTaskbar:
      gtk_window_set_skip_taskbar_hint(w, value);
      break;
    case WindowFlag::kCursorVisible: {
      GdkWindow* gdk = gtk_widget_get_window(window);
      if (!gdk) break;
      // A null cursor means inheriting the parent's, which makes the pointer visible again; "none"
      // is the blank cursor.
      GdkCursor* cursor = value ? nullptr : gdk_cursor_new_from_name(gdk_window_get_display(gdk), "none");
      gdk_window_set_cursor(gdk, cursor);
      // GDK takes its own reference, so the one from the creation is dropped.
      if (cursor) g_object_unref(cursor);
      break;
    }
    case WindowFlag::kVisibleOnAllWorkspaces:
      if (value) {
        gtk_window_stick(w);
      } else {
        gtk_window_unstick(w);
      }
      break;
    case WindowFlag::kUrgent:
      gtk_window_set_urgency_hint(w, value);
      break;
  }
  return Ok();
}

Status SetWindowGeometry(GtkWidget* window, const WindowLayout& layout, WindowGeometry which,
                         std::optional<LogicalRect> value) {
  GtkWindow* w = GTK_WINDOW(window);
  switch (which) {
    case WindowGeometry::kSize:
      // An empty value leaves size and position alone, but lifts the limit in the two cases
      // further down.
      if (value) {
        // What the frame holds besides the client area, once both are laid out
        // (GTK allocates 1 pixel before the first layout).
        GtkAllocation frame, client;
        gtk_widget_get_allocation(layout.frame, &frame);
        gtk_widget_get_allocation(layout.client, &client);
        // The window size includes the menu bar while the requested size is that of the client
        // area. A frame 630 high with a client 600 high gives 30, so a request for 800 x 600
        // resizes the window to 800 x 630. Before the first layout the extra is 0.
        const int extra = frame.height > 1 && client.height > 1 ? std::max(0, frame.height - client.height) : 0;
        // GTK rejects sizes below 1.
        gtk_window_resize(w, std::max(1, Clamp(value->width)), std::max(1, Clamp(value->height)) + extra);
      }
      break;
    case WindowGeometry::kPosition:
      // No lower bound of 0 here: a monitor left of or above another can have negative
      // coordinates.
      if (value) gtk_window_move(w, Clamp(value->x), Clamp(value->y));
      break;
    case WindowGeometry::kMinSize:
      // Stored first, because ApplySizeLimits builds its hints from the kept state.
      Kept(window).min_size = value;
      ApplySizeLimits(window);
      break;
    case WindowGeometry::kMaxSize:
      Kept(window).max_size = value;
      ApplySizeLimits(window);
      break;
  }
  return Ok();
}

}  // namespace orvane::engine::webkit
