/*
 * Serves window and view requests that arrive as ids. Members that take an id look it up first,
 * then hand the widget to a free GTK function or call GTK directly; where a Status or Result is
 * returned, an unknown id becomes an error. The theme members share one cached settings object and
 * one process-wide dark switch, while a window's own choice is stored on the window itself.
 */
#include "engine/webkit/engine_adapter_internal.h"

#include "engine/webkit/window_queries_gtk.h"

namespace orvane::engine::webkit {

// The members below forward to the GTK queries and changes of
// window_queries_gtk.h, which carry the same names: `webkit::` names those.

GSettings* WebKitEngine::DesktopSettings() {
  // The optional tells whether the lookup ran, the pointer inside it what was found. A desktop
  // without the schema is therefore asked once and answers null from then on.
  if (!desktop_settings_) {
    desktop_settings_.emplace(nullptr);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // g_settings_new aborts the process when a schema is not installed, so its presence is checked
    // first. TRUE extends the search to the parent sources.
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema) {
      // Reading a key the schema lacks aborts as well.
      bool has_key = g_settings_schema_has_key(schema, "color-scheme");
      g_settings_schema_unref(schema);
      if (has_key) desktop_settings_.emplace(g_settings_new("org.gnome.desktop.interface"));
    }
  }
  return desktop_settings_->get();
}

// Both paths end in dark or light, so callers get a value even when neither source says anything.
std::optional<config::Theme> WebKitEngine::SystemTheme() {
  if (GSettings* settings = DesktopSettings()) {
    gchar* scheme = g_settings_get_string(settings, "color-scheme");
    bool dark = scheme && std::string(scheme) == "prefer-dark";
    g_free(scheme);
    return dark ? config::Theme::kDark : config::Theme::kLight;
  }
  // Without the desktop key the GTK theme name decides: "Adwaita-dark" gives dark, "Adwaita" or no
  // name gives light.
  gchar* theme_name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme_name, nullptr);
  bool dark = theme_name && g_str_has_suffix(theme_name, "-dark");
  g_free(theme_name);
  return dark ? config::Theme::kDark : config::Theme::kLight;
}

void WebKitEngine::SetWindowTheme(WindowId id, config::Theme theme) {
  // A remembered theme keeps OnThemeSetting from moving the dark switch when the desktop theme
  // changes.
  if (auto w = windows_.find(id); w != windows_.end()) RememberWindowTheme(w->second.window, theme);
  PreferDarkVariant(theme == config::Theme::kDark);
}

Status WebKitEngine::ClearWindowTheme(WindowId id) {
  GtkWidget* window = Window(id);
  if (!window) return Error("unknown window");
  // Empty means that the window follows the system again.
  RememberWindowTheme(window, std::nullopt);
  PreferDarkVariant(SystemTheme() == config::Theme::kDark);
  return Ok();
}

Result<WindowFacts> WebKitEngine::QueryWindow(WindowId id) {
  GtkWidget* window = Window(id);
  if (!window) return Error("unknown window");
  // windows_[id] would insert an entry for an unknown id, so the check above has to come first.
  return webkit::QueryWindow(window, windows_[id].layout.client);
}

Result<std::pair<LogicalRect, double>> WebKitEngine::ViewBounds(ViewId id) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  // The nearest overlay is the client area made by BuildWindowLayout, and the bounds are measured
  // from its top left corner.
  GtkWidget* client = gtk_widget_get_ancestor(GTK_WIDGET(v->view), GTK_TYPE_OVERLAY);
  if (!client) return Error("the webview is not inside a window");
  return webkit::ViewBounds(GTK_WIDGET(v->view), client);
}

std::vector<MonitorFacts> WebKitEngine::Monitors() { return webkit::Monitors(); }

std::optional<MonitorFacts> WebKitEngine::PrimaryMonitor() { return webkit::PrimaryMonitor(); }

std::optional<MonitorFacts> WebKitEngine::MonitorOfWindow(WindowId id) {
  GtkWidget* window = Window(id);
  // There is no error text here: an unknown window and a window without a monitor both give an
  // empty result.
  return window ? webkit::MonitorOfWindow(window) : std::nullopt;
}

std::optional<PointerFacts> WebKitEngine::Pointer() { return webkit::Pointer(); }

Status WebKitEngine::RunWindowAction(WindowId id, WindowAction action) {
  GtkWidget* window = Window(id);
  if (!window) return Error("unknown window");
  return webkit::RunWindowAction(window, action);
}

Status WebKitEngine::SetWindowFlag(WindowId id, WindowFlag flag, bool value) {
  GtkWidget* window = Window(id);
  if (!window) return Error("unknown window");
  return webkit::SetWindowFlag(window, flag, value);
}

Status WebKitEngine::SetWindowTitle(WindowId id, const std::string& title) {
  GtkWidget* window = Window(id);
  if (!window) return Error("unknown window");
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  return Ok();
}

Status WebKitEngine::SetWindowGeometry(WindowId id, WindowGeometry which, std::optional<LogicalRect> value) {
  GtkWidget* window = Window(id);
  if (!window) return Error("unknown window");
  return webkit::SetWindowGeometry(window, windows_[id].layout, which, value);
}

Status WebKitEngine::SetBackground(ViewId id, config::Rgba color) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  SetColor(v->view, color);
  return Ok();
}

void WebKitEngine::SetVisible(ViewId id, bool visible) {
  if (ViewState* v = View(id)) gtk_widget_set_visible(GTK_WIDGET(v->view), visible);
}

void WebKitEngine::Focus(ViewId id) {
  if (ViewState* v = View(id)) gtk_widget_grab_focus(GTK_WIDGET(v->view));
}

bool WebKitEngine::HasView(ViewId id) const { return views_.count(id) != 0; }

Status WebKitEngine::SetViewZoom(ViewId id, double zoom) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  webkit_web_view_set_zoom_level(v->view, zoom);
  return Ok();
}

Status WebKitEngine::CloseView(ViewId id) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  // The views_ entry is not erased here; OnViewDestroyed does that and raises the event. Treat v
  // as gone after this call.
  gtk_widget_destroy(GTK_WIDGET(v->view));
  return Ok();
}

Status WebKitEngine::PrintView(ViewId id) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  WebKitPrintOperation* op = webkit_print_operation_new(v->view);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v->view));
  // For a view outside any window the toplevel is not a GtkWindow, and the dialog then opens
  // without a parent.
  webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  g_object_unref(op);
  return Ok();
}

Status WebKitEngine::ClearBrowsingData(ViewId id) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  // A timespan of 0 clears data of any age. The call is asynchronous and has no callback, so Ok
  // means started, not finished.
  webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(v->view), WEBKIT_WEBSITE_DATA_ALL, 0,
                                    nullptr, nullptr, nullptr);
  return Ok();
}

}  // namespace orvane::engine::webkit
