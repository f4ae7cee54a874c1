/*
 * Turns GTK signals into WindowEvents for a single hook. Signals carry a widget, which WindowIdOf
 * maps back to an id; those of a window not in windows_ are dropped. Geometry and theme are
 * compared with the last values seen, so repeated signals raise nothing. The hook may close
 * windows or open new ones, so state is updated before an event is raised and no map iterator is
 * used across a call to it.
 */
#include "engine/webkit/engine_adapter_internal.h"

#include "engine/webkit/window_queries_gtk.h"

namespace orvane::engine::webkit {

void WebKitEngine::SetWindowEventHook(WindowEventHook hook) { window_events_ = std::move(hook); }

void WebKitEngine::OnWindowDestroyed(GtkWidget* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second.window == window) {
      // The event is filled and both entries are erased before Raise, so a hook that looks the id
      // up no longer finds the window. The loop must end here because the iterator is dead.
      WindowEvent destroyed;
      destroyed.kind = WindowEvent::Kind::kDestroyed;
      destroyed.window = it->first;
      window_tracks_.erase(it->first);
      windows_.erase(it);
      Raise(destroyed);
      break;
    }
  }
  // Checked after the event: a hook that opens a new window on kDestroyed keeps the map filled and
  // so holds this call back.
  if (windows_.empty() && hooks_.last_window_closed) hooks_.last_window_closed();
}

void WebKitEngine::OnViewDestroyed(GtkWidget* view) {
  for (auto it = views_.begin(); it != views_.end(); ++it) {
    if (GTK_WIDGET(it->second->view) == view) {
      // Same order as for windows: copy the id, erase, then raise.
      WindowEvent gone;
      gone.kind = WindowEvent::Kind::kViewDestroyed;
      gone.view = it->first;
      drops_.erase(it->first);
      views_.erase(it);
      Raise(gone);
      break;
    }
  }
}

// False without a hook, so a close request then goes through.
bool WebKitEngine::Raise(const WindowEvent& event) { return window_events_ && window_events_(event); }

std::optional<WindowId> WebKitEngine::WindowIdOf(GtkWidget* window) const {
  for (const auto& [id, state] : windows_) {
    if (state.window == window) return id;
  }
  return std::nullopt;
}

void WebKitEngine::WatchWindow(WindowId id, GtkWidget* window) {
  window_tracks_[id] = WindowTrack{};
  WatchTheme();
  // The close button, Alt+F4 or the window menu: the window stays open when
  // the receiver says someone else decides.
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                     // True stops GTK's default handling of the signal, which would destroy the
                     // window.
                     return static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kCloseRequested);
                   }),
                   this);
  // Resizing can bring both this signal and configure-event, while a plain move brings only the
  // latter. OnGeometry drops the repeats.
  g_signal_connect(window, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer self) {
                     static_cast<WebKitEngine*>(self)->OnGeometry(w);
                   }),
                   this);
  g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<WebKitEngine*>(self)->OnGeometry(w);
                     // FALSE passes the event on to GTK's own handler, which needs it to lay out
                     // the window.
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kFocused);
                     // The hook's answer is ignored here, since GTK must see focus changes too.
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kBlurred);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(+[](GtkWidget* w, GParamSpec*, gpointer self) {
                     static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kScaleChanged);
                   }),
                   this);
}

bool WebKitEngine::OnWindowSignal(GtkWidget* window, WindowEvent::Kind kind) {
  std::optional<WindowId> id = WindowIdOf(window);
  if (!id) return false;
  WindowEvent event;
  event.kind = kind;
  event.window = *id;
  if (kind == WindowEvent::Kind::kScaleChanged) {
    // GTK sizes are logical and events carry device pixels: 800 x 600 at scale 2 is reported as
    // 1600 x 1200.
    int scale = gtk_widget_get_scale_factor(window);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    event.scale_factor = scale;
    event.width = width * scale;
    event.height = height * scale;
  }
  return Raise(event);
}

void WebKitEngine::OnGeometry(GtkWidget* window) {
  std::optional<WindowId> id = WindowIdOf(window);
  if (!id) return;
  WindowTrack& track = window_tracks_[*id];
  int scale = gtk_widget_get_scale_factor(window);
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  // The track holds device pixels too, so a change of scale at the same logical size counts as a
  // resize.
  width *= scale, height *= scale, x *= scale, y *= scale;
  if (width != track.width || height != track.height) {
    // Stored before raising: a hook that resizes the window can bring control back here, and that
    // call must compare with the new size.
    track.width = width;
    track.height = height;
    WindowEvent resized;
    resized.kind = WindowEvent::Kind::kResized;
    resized.window = *id;
    resized.width = width;
    resized.height = height;
    Raise(resized);
  }
  // The hook may have destroyed the window; look the track up again.
  auto again = window_tracks_.find(*id);
  // An unrealized window has no place on screen yet, so no move is raised for it.
  if (again == window_tracks_.end() || !gtk_widget_get_realized(window)) return;
  if (x != again->second.x || y != again->second.y) {
    again->second.x = x;
    again->second.y = y;
    WindowEvent moved;
    moved.kind = WindowEvent::Kind::kMoved;
    moved.window = *id;
    moved.x = x;
    moved.y = y;
    Raise(moved);
  }
}

void WebKitEngine::WatchTheme() {
  // Each watched window calls this, but the settings objects are shared; a second connection would
  // run the handler twice for each change.
  if (theme_watched_) return;
  theme_watched_ = true;
  // The starting point for OnThemeSetting; the first signal raises events only if the theme
  // differs from it.
  last_theme_ = SystemTheme().value_or(config::Theme::kLight);
  g_signal_connect(
      gtk_settings_get_default(), "notify::gtk-theme-name",
      G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<WebKitEngine*>(self)->OnThemeSetting(); }),
      this);
  GSettings* settings = DesktopSettings();
  // Without the desktop key the GTK theme name is the only source to watch.
  if (!settings) return;
  g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(+[](GSettings*, const gchar*, gpointer self) {
                     static_cast<WebKitEngine*>(self)->OnThemeSetting();
                   }),
                   this);
  // GSettings reports changes only of keys read since the handler exists.
  g_free(g_settings_get_string(settings, "color-scheme"));
}

void WebKitEngine::OnThemeSetting() {
  config::Theme theme = SystemTheme().value_or(config::Theme::kLight);
  // One switch of the desktop theme can fire both signals, and a new theme name may still be
  // light. Only a step between light and dark goes on.
  if (theme == last_theme_) return;
  last_theme_ = theme;
  // GTK 3 has one dark-variant switch for the whole process: it follows the
  // system unless a window has a theme of its own.
  bool own_theme = false;
  for (const auto& [id, state] : windows_) own_theme = own_theme || RememberedWindowTheme(state.window);
  if (!own_theme) {
    PreferDarkVariant(theme == config::Theme::kDark);
  }
  // The ids are copied because a hook that closes a window would invalidate a loop over windows_.
  std::vector<WindowId> ids;
  for (const auto& [id, state] : windows_) ids.push_back(id);
  for (WindowId id : ids) {
    WindowEvent changed;
    changed.kind = WindowEvent::Kind::kThemeChanged;
    changed.window = id;
    changed.theme = theme;
    Raise(changed);
  }
}

}  // namespace orvane::engine::webkit
