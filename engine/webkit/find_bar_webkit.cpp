/*
 * Runs text search in a web view from a GTK search bar that is built on first use. Typing, Enter
 * and the buttons lead to Search or Step, which drive the view's find controller; its signals come
 * back through ShowCount, which writes the label. Closing by any route changes the bar's search
 * mode, and the handler for that change does the cleanup. The window can destroy the bar before
 * this object goes, so bar_destroyed_ guards later use of the widgets.
 */
#include "engine/webkit/find_bar_webkit.h"

#include <gtk/gtk.h>

#include <string>

#include "engine/policy/browser_input.h"
#include "engine/webkit/window_layout_gtk.h"
#include "support/log.h"

namespace orvane::engine::webkit {
namespace {

// The engine stops counting here; more is shown as "More than 1000 matches".
constexpr guint kMaxMatches = 1000;
// Shared by the search and the count, so both apply the same matching rules.
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

}  // namespace

// No reference is taken on the view or its controller, so both must outlive this object. These
// signals are connected before any bar exists, which is why ShowCount checks bar_.
FindBar::FindBar(WebKitWebView* view) : view_(view), finder_(webkit_web_view_get_find_controller(view)) {
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(+[](WebKitFindController*, guint count, gpointer self) {
                     static_cast<FindBar*>(self)->ShowCount(count);
                   }),
                   this);
  g_signal_connect(finder_, "failed-to-find-text",
                   G_CALLBACK(+[](WebKitFindController*, gpointer self) { static_cast<FindBar*>(self)->ShowCount(0); }),
                   this);
}

FindBar::~FindBar() {
  g_signal_handlers_disconnect_by_data(finder_, this);
  if (!bar_) return;
  // Disconnected before the destroy call, so tearing down the bar does not call back into an
  // object that is being destructed.
  g_signal_handlers_disconnect_by_data(bar_, this);
  if (entry_) g_signal_handlers_disconnect_by_data(entry_, this);
  if (!bar_destroyed_) gtk_widget_destroy(bar_);
  // Releases the reference taken in Build, which is held even if the window destroyed the bar
  // first.
  g_object_unref(bar_);
}

bool FindBar::Build() {
  // Looked up before any widget is made: on failure bar_ stays null, and the next Open tries
  // again.
  GtkWidget* edge = TopEdgeOf(GTK_WIDGET(view_));
  if (!edge) {
    log::Warn("find in page is unavailable: the web view is not inside an engine window");
    return false;
  }
  bar_ = gtk_search_bar_new();
  entry_ = gtk_search_entry_new();
  count_ = gtk_label_new("");
  GtkWidget* previous = gtk_button_new_from_icon_name("go-up-symbolic", GTK_ICON_SIZE_BUTTON);
  GtkWidget* next = gtk_button_new_from_icon_name("go-down-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(previous, "Previous match (Shift+Enter)");
  gtk_widget_set_tooltip_text(next, "Next match (Enter)");
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 28);
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "Find in page");

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(row), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), previous, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), next, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), count_, FALSE, FALSE, 6);
  gtk_container_add(GTK_CONTAINER(bar_), row);
  // The entry sits inside a box rather than directly in the bar, so the bar has to be told which
  // entry it serves.
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_), GTK_ENTRY(entry_));
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_widget_show_all(row);

  // Over the top of the page; hidden until opened.
  gtk_widget_hide(bar_);
  AddToEdge(edge, bar_);
  // Keeps the pointer valid after the window destroys the bar, so the destructor can still use it.
  g_object_ref(bar_);

  g_signal_connect(bar_, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<FindBar*>(self)->bar_destroyed_ = true; }),
                   this);
  // Escape in the entry and the close button end search mode; both come here.
  g_signal_connect(bar_, "notify::search-mode-enabled", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                     static_cast<FindBar*>(self)->OnSearchModeChanged();
                   }),
                   this);
  g_signal_connect(entry_, "search-changed",
                   G_CALLBACK(+[](GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->Search(); }), this);
  // Handles Enter on the main keypad and number pad alike. TRUE stops the key there; other keys
  // return FALSE and reach the entry as usual.
  g_signal_connect(
      entry_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
        if (e->keyval != GDK_KEY_Return && e->keyval != GDK_KEY_KP_Enter && e->keyval != GDK_KEY_ISO_Enter) {
          return FALSE;
        }
        static_cast<FindBar*>(self)->Step((e->state & GDK_SHIFT_MASK) != 0);
        return TRUE;
      }),
      this);
  // GtkSearchEntry emits these two signals from its own key bindings, Ctrl+G and Ctrl+Shift+G by
  // default.
  g_signal_connect(entry_, "next-match",
                   G_CALLBACK(+[](GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->Step(false); }), this);
  g_signal_connect(entry_, "previous-match",
                   G_CALLBACK(+[](GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->Step(true); }), this);
  g_signal_connect_swapped(previous, "clicked",
                           G_CALLBACK(+[](gpointer self) { static_cast<FindBar*>(self)->Step(true); }), this);
  g_signal_connect_swapped(next, "clicked",
                           G_CALLBACK(+[](gpointer self) { static_cast<FindBar*>(self)->Step(false); }), this);
  return true;
}

bool FindBar::Open() {
  if (!bar_ && !Build()) return false;
  // A destroyed bar is not rebuilt: bar_ stays set, so Build is not run again and Open keeps
  // returning false.
  if (bar_destroyed_) return false;
  // Closing hides the widget itself, so it must be shown again as well as put into search mode.
  gtk_widget_show(bar_);
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
  return true;
}

void FindBar::Close() {
  // Only the mode is switched here; the notify handler hides the bar, ends the search and moves
  // the focus, just as it does for Escape.
  if (IsOpen()) gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), FALSE);
}

bool FindBar::IsOpen() const { return bar_ && !bar_destroyed_ && gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_)); }

void FindBar::OnSearchModeChanged() {
  // The notification also fires on opening, when there is nothing to clean up.
  if (IsOpen() || bar_destroyed_) return;
  // Closed: the bar gives its room back at once, the highlight goes, and the
  // keyboard returns to the page.
  gtk_widget_hide(bar_);
  webkit_find_controller_search_finish(finder_);
  gtk_label_set_text(GTK_LABEL(count_), "");
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::Search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (!text || !*text) {
    // With an empty entry the old highlight and count are removed; no search for an empty string
    // is started.
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(count_), "");
    return;
  }
  webkit_find_controller_search(finder_, text, kOptions, kMaxMatches);
  // The search highlights and selects a match but does not supply the total; that arrives later
  // through "counted-matches".
  webkit_find_controller_count_matches(finder_, text, kOptions, kMaxMatches);
}

void FindBar::Step(bool backwards) {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (!text || !*text) return;
  // The entry reports changes after a short pause; a step right after typing
  // searches for what the entry holds now.
  if (g_strcmp0(webkit_find_controller_get_search_text(finder_), text) != 0) {
    Search();
    return;
  }
  if (backwards) {
    webkit_find_controller_search_previous(finder_);
  } else {
    webkit_find_controller_search_next(finder_);
  }
}

void FindBar::ShowCount(unsigned count) {
  if (!bar_ || bar_destroyed_) return;
  // Passing the limit lets the wording tell a full count from one that was cut off.
  const std::string words = MatchCountText(count, kMaxMatches);
  gtk_label_set_text(GTK_LABEL(count_), words.c_str());
  if (log::DebugEnabled()) {
    const char* text = webkit_find_controller_get_search_text(finder_);
    log::Debug(std::string("find in page \"") + (text ? text : "") + "\": " + words);
  }
}

}  // namespace orvane::engine::webkit
