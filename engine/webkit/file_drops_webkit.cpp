/*
 * Turns GTK drags over a widget into enter, over, leave and drop window events with local file
 * paths. The first motion of a new drag asks for the file list, and its arrival raises the enter
 * event; later motions raise over events until a drop or a leave resets the shared DropState. A
 * drop may come before the list, and a leave just before a drop, so flags in DropState hold back
 * what cannot be reported yet.
 */
#include "engine/webkit/engine_adapter_internal.h"

namespace orvane::engine::webkit {

void WebKitEngine::WatchDrops(WindowId window, ViewId view, GtkWidget* widget) {
  auto state = std::make_unique<DropState>();
  state->engine = this;
  state->window = window;
  state->view = view;
  state->widget = widget;
  // Must run before the connects below: it matches by signal alone, so afterwards it would block
  // the new handlers too.
  for (const char* name : {"drag-motion", "drag-leave", "drag-drop", "drag-data-received"}) {
    guint signal = g_signal_lookup(name, GTK_TYPE_WIDGET);
    g_signal_handlers_block_matched(widget, G_SIGNAL_MATCH_ID, signal, 0, nullptr, nullptr, nullptr);
  }
  // The handlers keep this raw pointer; moving the unique_ptr into drops_ leaves the address
  // unchanged.
  DropState* s = state.get();
  g_signal_connect(
      widget, "drag-motion",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time, gpointer d) -> gboolean {
        auto* st = static_cast<DropState*>(d);
        st->engine->OnDragMotion(*st, drag, x, y, time);
        return TRUE;
      }),
      s);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, guint, gpointer d) {
                     auto* st = static_cast<DropState*>(d);
                     if (st->drag != drag || st->leave_source) return;
                     // GTK also emits drag-leave just before drag-drop, so the leave waits for an
                     // idle turn, and a drop or renewed motion can still cancel it.
                     st->leave_source = g_idle_add(
                         +[](gpointer data) -> gboolean {
                           auto* held = static_cast<DropState*>(data);
                           held->leave_source = 0;
                           held->engine->OnDragLeft(*held);
                           return G_SOURCE_REMOVE;
                         },
                         st);
                   }),
                   s);
  g_signal_connect(
      widget, "drag-drop",
      G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time, gpointer d) -> gboolean {
        auto* st = static_cast<DropState*>(d);
        st->engine->OnDragDrop(*st, drag, x, y, time);
        return TRUE;
      }),
      s);
  g_signal_connect(widget, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint,
                                  guint time, gpointer d) {
                     auto* st = static_cast<DropState*>(d);
                     st->engine->OnDragData(*st, drag, data, time);
                   }),
                   s);
  drops_[view] = std::move(state);
}

WindowEvent WebKitEngine::DragEvent(const DropState& st, WindowEvent::Kind kind) const {
  int scale = gtk_widget_get_scale_factor(st.widget);
  WindowEvent event;
  event.kind = kind;
  event.window = st.window;
  event.view = st.view;
  // GTK counts in logical pixels: with scale factor 2, x 100 is reported as 200.
  event.x = st.x * scale;
  event.y = st.y * scale;
  if (kind == WindowEvent::Kind::kDragEnter || kind == WindowEvent::Kind::kDragDrop) event.paths = st.paths;
  return event;
}

void WebKitEngine::OnDragMotion(DropState& st, GdkDragContext* drag, int x, int y, guint time) {
  if (st.drag != drag) {
    // Another drag: the last one left for good.
    if (st.leave_source) {
      g_source_remove(st.leave_source);
      st.leave_source = 0;
      OnDragLeft(st);
    }
    st.Reset();
    // Stored before the data request, because OnDragData ignores a context that is not st.drag.
    st.drag = GDK_DRAG_CONTEXT(g_object_ref(drag));
    GdkAtom uris = gdk_atom_intern_static_string("text/uri-list");
    if (g_list_find(gdk_drag_context_list_targets(drag), uris)) {
      gtk_drag_get_data(st.widget, drag, uris, time);
    } else {
      st.refused = true;
    }
  } else if (st.leave_source) {
    // Back in after a leave that was not final.
    g_source_remove(st.leave_source);
    st.leave_source = 0;
  }
  st.x = x;
  st.y = y;
  // Copy is offered while the list is still awaited; action 0 tells the source the drop is
  // refused.
  gdk_drag_status(drag, st.refused ? GdkDragAction(0) : GDK_ACTION_COPY, time);
  if (st.entered) Raise(DragEvent(st, WindowEvent::Kind::kDragOver));
}

void WebKitEngine::OnDragData(DropState& st, GdkDragContext* drag, GtkSelectionData* data, guint time) {
  if (st.drag != drag || st.have_paths) return;
  // Means the request was answered, even with no usable files, so a second delivery is ignored.
  st.have_paths = true;
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri; ++uri) {
      // Null for a URI that is not a local file: one file and one web address give one path.
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        st.paths.push_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  if (st.paths.empty()) {
    st.refused = true;
    // A drop already waiting for this list has to be finished here, as a failure.
    if (st.drop_pending) {
      gtk_drag_finish(drag, FALSE, FALSE, time);
      st.Reset();
    }
    return;
  }
  st.entered = true;
  Raise(DragEvent(st, WindowEvent::Kind::kDragEnter));
  // The enter event has just gone out, so enter precedes drop even when the user let go first.
  if (st.drop_pending) FinishDrop(st, time);
}

void WebKitEngine::OnDragDrop(DropState& st, GdkDragContext* drag, int x, int y, guint time) {
  if (st.leave_source) {
    g_source_remove(st.leave_source);
    st.leave_source = 0;
  }
  if (st.drag != drag || st.refused) {
    gtk_drag_finish(drag, FALSE, FALSE, time);
    if (st.drag == drag) st.Reset();
    return;
  }
  st.x = x;
  st.y = y;
  if (st.have_paths) {
    FinishDrop(st, time);
  } else {
    st.drop_pending = true;  // reported when the file list arrives
  }
}

void WebKitEngine::FinishDrop(DropState& st, guint time) {
  GdkDragContext* drag = GDK_DRAG_CONTEXT(g_object_ref(st.drag));
  // Built before Reset because it needs the paths, and raised last, when the drag is finished and
  // the state is ready for another.
  WindowEvent dropped = DragEvent(st, WindowEvent::Kind::kDragDrop);
  st.Reset();
  gtk_drag_finish(drag, TRUE, FALSE, time);
  g_object_unref(drag);
  Raise(dropped);
}

void WebKitEngine::OnDragLeft(DropState& st) {
  // A drag that never raised enter, such as a refused one, ends without a leave event.
  bool entered = st.entered;
  WindowEvent left = DragEvent(st, WindowEvent::Kind::kDragLeave);
  st.Reset();
  if (entered) Raise(left);
}

}  // namespace orvane::engine::webkit
