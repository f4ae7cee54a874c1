/*
 * Gives desktop code the engine's GTK windows by label: a call walks windows_, stops at the first
 * match and works on that window's layout.
 */
#include "engine/webkit/engine_adapter_internal.h"

namespace orvane::engine::webkit {

std::vector<std::string> WebKitEngine::WindowLabels() const {
  std::vector<std::string> labels;
  for (const auto& [id, state] : windows_) labels.push_back(state.label);
  return labels;
}

std::optional<WindowWidgets::WindowParts> WebKitEngine::FindWindow(const std::string& label) const {
  for (const auto& [id, state] : windows_) {
    if (state.label != label) continue;
    WindowParts parts{GTK_WINDOW(state.window), state.layout.client, nullptr};
    // This list is a new one and is freed below; the widgets in it stay the container's.
    GList* views = gtk_container_get_children(GTK_CONTAINER(state.layout.views));
    if (views && WEBKIT_IS_WEB_VIEW(views->data)) parts.first_view = WEBKIT_WEB_VIEW(views->data);
    g_list_free(views);
    return parts;
  }
  return std::nullopt;
}

void WebKitEngine::SetMenuBar(const std::string& label, GtkWidget* bar) {
  for (const auto& [id, state] : windows_) {
    if (state.label == label) {
      webkit::SetMenuBar(state.layout, bar);
      return;
    }
  }
  if (bar) {
    // Takes over a floating reference, so the destroy and the unref release the bar completely.
    g_object_ref_sink(bar);
    gtk_widget_destroy(bar);
    g_object_unref(bar);
  }
}

}  // namespace orvane::engine::webkit
