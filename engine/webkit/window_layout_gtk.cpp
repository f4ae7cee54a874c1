/*
 * Builds the widget tree of a window and manages the bars laid over its page. The two edge boxes
 * are stored as object data on the overlay, so code that has only a view can climb to the overlay
 * and find them. An edge's visibility is derived from its bars and worked out again whenever one
 * is added, removed, shown or hidden. The menu bar is packed beside the client area instead and
 * takes height from it.
 */
#include "engine/webkit/window_layout_gtk.h"

namespace orvane::engine::webkit {
namespace {

// GObject data keys: on the client area, its two edges; on the frame, its menu bar.
constexpr char kTopEdgeKey[] = "orvane-top-edge";
constexpr char kBottomEdgeKey[] = "orvane-bottom-edge";
constexpr char kMenuBarKey[] = "orvane-menu-bar";

void UpdateEdge(GtkWidget* edge) {
  bool any = false;
  GList* children = gtk_container_get_children(GTK_CONTAINER(edge));
  // This reads the bar's own flag, not whether it is on screen. A visible bar in a hidden edge
  // counts, and that is how the edge gets shown again.
  for (GList* l = children; l && !any; l = l->next) any = gtk_widget_get_visible(GTK_WIDGET(l->data));
  g_list_free(children);
  gtk_widget_set_visible(edge, any);
}

GtkWidget* Edge(GtkAlign valign) {
  GtkWidget* edge = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_halign(edge, GTK_ALIGN_FILL);
  // Start or end alignment keeps the edge at its natural height; fill would stretch it over the
  // whole page.
  gtk_widget_set_valign(edge, valign);
  // Shown and hidden with its bars only, never by a show-all of the window.
  gtk_widget_set_no_show_all(edge, TRUE);
  // Drawn over the page: the bars get the window's own background.
  gtk_style_context_add_class(gtk_widget_get_style_context(edge), GTK_STYLE_CLASS_BACKGROUND);
  // GTK unparents the child before this handler runs, so the count no longer includes it.
  // Destroying a bar also comes through here.
  g_signal_connect(edge, "remove",
                   G_CALLBACK(+[](GtkContainer* c, GtkWidget*, gpointer) { UpdateEdge(GTK_WIDGET(c)); }), nullptr);
  return edge;
}

GtkWidget* EdgeOf(GtkWidget* view, const char* key) {
  GtkWidget* client = view ? gtk_widget_get_ancestor(view, GTK_TYPE_OVERLAY) : nullptr;
  return client ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(client), key)) : nullptr;
}

}  // namespace

WindowLayout BuildWindowLayout(GtkWidget* window) {
  WindowLayout layout;
  layout.frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  layout.client = gtk_overlay_new();
  layout.views = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  layout.top = Edge(GTK_ALIGN_START);
  layout.bottom = Edge(GTK_ALIGN_END);
  gtk_container_add(GTK_CONTAINER(layout.client), layout.views);
  gtk_overlay_add_overlay(GTK_OVERLAY(layout.client), layout.top);
  gtk_overlay_add_overlay(GTK_OVERLAY(layout.client), layout.bottom);
  gtk_box_pack_start(GTK_BOX(layout.frame), layout.client, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), layout.frame);
  // Plain pointers without a reference: the overlay holds the edges as its children.
  g_object_set_data(G_OBJECT(layout.client), kTopEdgeKey, layout.top);
  g_object_set_data(G_OBJECT(layout.client), kBottomEdgeKey, layout.bottom);
  gtk_widget_show(layout.views);
  gtk_widget_show(layout.client);
  gtk_widget_show(layout.frame);
  return layout;
}

void SetMenuBar(const WindowLayout& layout, GtkWidget* bar) {
  if (auto* old = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(layout.frame), kMenuBarKey))) {
    // Cleared before the destroy, so that nothing run by it can find the dying bar.
    g_object_set_data(G_OBJECT(layout.frame), kMenuBarKey, nullptr);
    gtk_widget_destroy(old);
  }
  if (!bar) return;
  gtk_box_pack_start(GTK_BOX(layout.frame), bar, FALSE, FALSE, 0);
  // Packing appends the bar below the client area; this moves it to the top.
  gtk_box_reorder_child(GTK_BOX(layout.frame), bar, 0);
  gtk_widget_show_all(bar);
  g_object_set_data(G_OBJECT(layout.frame), kMenuBarKey, bar);
}

GtkWidget* TopEdgeOf(GtkWidget* view) { return EdgeOf(view, kTopEdgeKey); }
GtkWidget* BottomEdgeOf(GtkWidget* view) { return EdgeOf(view, kBottomEdgeKey); }

void AddToEdge(GtkWidget* edge, GtkWidget* bar) {
  gtk_box_pack_start(GTK_BOX(edge), bar, FALSE, FALSE, 0);
  // Tied to the life of the edge, so a bar that outlives it does not call back with a dead
  // pointer.
  g_signal_connect_object(bar, "notify::visible",
                          G_CALLBACK(+[](GObject*, GParamSpec*, gpointer e) { UpdateEdge(GTK_WIDGET(e)); }), edge,
                          GConnectFlags(0));
  UpdateEdge(edge);
}

}  // namespace orvane::engine::webkit
