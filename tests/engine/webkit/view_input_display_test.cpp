// The web view's own keys and gestures in a real WebKitGTK view on the test
// display: browser shortcuts from real X keys (xdotool) only while they are on,
// the find bar drawn over the top of the page (below the menu bar) without
// taking room from it, and a touchpad pinch that magnifies the page only while
// pinch zoom is on.
#include "engine/webkit/view_input_webkit.h"

#include "engine/webkit/window_layout_gtk.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orvane::engine::webkit {
namespace {

// Runs the main loop until `done` holds or `seconds` pass; returns `done()`.
template <class Done>
bool RunUntil(Done done, double seconds = 20) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
  while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
  return done();
}

// Lets the main loop run for `seconds` whatever happens.
void RunFor(double seconds) {
  RunUntil([] { return false; }, seconds);
}

std::vector<GtkWidget*> Children(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* l = list; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  g_list_free(list);
  return out;
}

constexpr char kTitle[] = "view input test";

// A window laid out as the engine lays out its windows, with a stand-in menu
// bar and the view.
class ViewInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_window_set_title(GTK_WINDOW(window_), kTitle);
    layout_ = BuildWindowLayout(window_);
    menu_ = gtk_menu_bar_new();
    GtkWidget* item = gtk_menu_item_new_with_label("File");
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    SetMenuBar(layout_, menu_);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_box_pack_start(GTK_BOX(layout_.views), GTK_WIDGET(view_), TRUE, TRUE, 0);
    InstallViewInput(view_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
                       if (e == WEBKIT_LOAD_FINISHED) ++static_cast<ViewInputTest*>(self)->loads_;
                     }),
                     this);
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    webkit_web_view_load_html(view_,
                              "<!doctype html><meta name=viewport content='width=device-width'>"
                              "<body style='height:3000px'><p>One word, another word.</p></body>",
                              "https://page.test/");
    ASSERT_TRUE(RunUntil([this] { return loads_ == 1; })) << "the page did not load";
    ASSERT_TRUE(RunUntil([this] { return gtk_widget_get_mapped(window_) != 0; }));
  }

  void TearDown() override {
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(window_);
    RunFor(0.1);
  }

  // Real X key presses to the window, as a user types them.
  void Keys(const std::string& keys) {
    const std::string focus =
        std::string("xdotool search --sync --onlyvisible --name '^") + kTitle + "$' windowfocus --sync";
    ASSERT_EQ(std::system(focus.c_str()), 0);
    RunFor(0.2);
    ASSERT_EQ(std::system(("xdotool key " + keys).c_str()), 0);
  }

  double Evaluate(const char* script) {
    struct Answer {
      bool done = false;
      double value = -1;
    } answer;
    webkit_web_view_evaluate_javascript(
        view_, script, -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          auto* a = static_cast<Answer*>(data);
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
            a->value = jsc_value_to_double(value);
            g_object_unref(value);
          }
          a->done = true;
        },
        &answer);
    RunUntil([&] { return answer.done; });
    return answer.value;
  }

  // Marks the document in the view; a reload replaces it and the mark with it.
  // (Load counts alone do not tell: reloading a document loaded from a string
  // finishes more than one load.)
  void MarkDocument() { ASSERT_EQ(Evaluate("window.survivor = 7"), 7); }
  bool DocumentSurvived() { return Evaluate("window.survivor === 7 ? 1 : 0") == 1; }

  GtkWidget* SearchBar() {
    for (GtkWidget* child : Children(layout_.top)) {
      if (GTK_IS_SEARCH_BAR(child)) return child;
    }
    return nullptr;
  }

  bool FindBarOpen() {
    GtkWidget* bar = SearchBar();
    return bar && gtk_widget_get_visible(bar) && gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar));
  }

  // A touchpad pinch over the view, from 1 to `scale`, put through GTK as
  // the display's pointer would deliver it.
  void Pinch(double scale) {
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    const GdkTouchpadGesturePhase phases[] = {GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, GDK_TOUCHPAD_GESTURE_PHASE_UPDATE,
                                              GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, GDK_TOUCHPAD_GESTURE_PHASE_END};
    const double scales[] = {1.0, (1.0 + scale) / 2, scale, scale};
    for (int i = 0; i < 4; ++i) {
      GdkEvent* event = gdk_event_new(GDK_TOUCHPAD_PINCH);
      event->touchpad_pinch.window = GDK_WINDOW(g_object_ref(target));
      event->touchpad_pinch.send_event = TRUE;
      event->touchpad_pinch.phase = phases[i];
      event->touchpad_pinch.time = GDK_CURRENT_TIME;
      event->touchpad_pinch.n_fingers = 2;
      event->touchpad_pinch.x = 200;
      event->touchpad_pinch.y = 200;
      event->touchpad_pinch.scale = scales[i];
      gdk_event_set_device(event, pointer);
      gtk_main_do_event(event);
      gdk_event_free(event);
      RunFor(0.1);
    }
    RunFor(0.5);
  }

  GtkWidget* window_ = nullptr;
  WindowLayout layout_;
  GtkWidget* menu_ = nullptr;
  WebKitWebView* view_ = nullptr;
  int loads_ = 0;
};

TEST_F(ViewInputTest, BrowserShortcutsActOnlyWhileSwitchedOn) {
  // On (the default): F5 reloads, the marked document is gone.
  MarkDocument();
  int loads = loads_;
  Keys("F5");
  ASSERT_TRUE(RunUntil([&] { return loads_ > loads; })) << "F5 did not reload with browser keys on";
  RunFor(1);
  EXPECT_FALSE(DocumentSurvived()) << "F5 did not reload with browser keys on";

  SetBrowserKeys(view_, false);
  MarkDocument();
  loads = loads_;
  // A print dialog would run its own loop until closed: a watchdog closes any
  // window that opens besides the test's own and counts it.
  struct Watch {
    GtkWidget* own;
    int opened = 0;
  } watch{window_};
  const guint watchdog = g_timeout_add(
      1500,
      +[](gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        GList* list = gtk_window_list_toplevels();
        for (GList* l = list; l; l = l->next) {
          if (l->data != w->own && gtk_widget_get_mapped(GTK_WIDGET(l->data))) {
            ++w->opened;
            gtk_widget_destroy(GTK_WIDGET(l->data));
          }
        }
        g_list_free(list);
        return G_SOURCE_CONTINUE;
      },
      &watch);
  Keys("F5 ctrl+r ctrl+shift+r ctrl+p ctrl+f");
  RunFor(3);
  g_source_remove(watchdog);
  EXPECT_TRUE(DocumentSurvived()) << "a browser key reloaded while switched off";
  EXPECT_EQ(loads_, loads) << "a browser key loaded something while switched off";
  EXPECT_EQ(watch.opened, 0) << "Ctrl+P opened a window while switched off";
  EXPECT_FALSE(FindBarOpen()) << "Ctrl+F opened the find bar while switched off";
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view_)));

  SetBrowserKeys(view_, true);
  Keys("ctrl+r");
  ASSERT_TRUE(RunUntil([&] { return loads_ > loads; })) << "Ctrl+R did not reload once switched on again";
  RunFor(1);
  EXPECT_FALSE(DocumentSurvived()) << "Ctrl+R did not reload once switched on again";
}

TEST_F(ViewInputTest, FindBarLiesOverTheTopOfThePageAndTakesNoRoom) {
  GtkAllocation closed;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &closed);
  EXPECT_FALSE(gtk_widget_get_visible(layout_.top)) << "an edge without a bar takes no input";
  Keys("ctrl+f");
  ASSERT_TRUE(RunUntil([this] { return FindBarOpen(); })) << "Ctrl+F did not open the find bar";
  GtkWidget* bar = SearchBar();
  ASSERT_NE(bar, nullptr) << "the bar belongs to the top edge of the client area";
  EXPECT_TRUE(gtk_widget_get_visible(layout_.top));
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
  EXPECT_TRUE(focus && GTK_IS_SEARCH_ENTRY(focus)) << "the keyboard goes to the search entry";

  // Once revealed, the bar covers the top of the view, whose place and size
  // stay as they were; the menu bar stays above both.
  RunFor(1);
  GtkAllocation open;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &open);
  int bar_x = -1, bar_y = -1, view_x = -1, view_y = -1;
  ASSERT_TRUE(gtk_widget_translate_coordinates(bar, window_, 0, 0, &bar_x, &bar_y));
  ASSERT_TRUE(gtk_widget_translate_coordinates(GTK_WIDGET(view_), window_, 0, 0, &view_x, &view_y));
  EXPECT_GT(gtk_widget_get_allocated_height(bar), 0);
  EXPECT_EQ(gtk_widget_get_allocated_width(bar), open.width);
  EXPECT_EQ(bar_x, view_x);
  EXPECT_EQ(bar_y, view_y);
  EXPECT_GE(view_y, gtk_widget_get_allocated_height(menu_));
  EXPECT_EQ(open.y, closed.y);
  EXPECT_EQ(open.height, closed.height);
  EXPECT_EQ(open.width, closed.width);

  // Escape in the entry: the bar goes, the edge with it, and the keyboard is the page's again.
  Keys("Escape");
  ASSERT_TRUE(RunUntil([this] { return !FindBarOpen(); })) << "Escape did not close the find bar";
  RunFor(0.5);
  GtkAllocation again;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &again);
  EXPECT_EQ(again.y, closed.y);
  EXPECT_EQ(again.height, closed.height);
  EXPECT_FALSE(gtk_widget_get_visible(layout_.top));
  EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view_)));
}

TEST_F(ViewInputTest, PinchMagnifiesThePageOnlyWhilePinchZoomIsOn) {
  const char* kScale = "window.visualViewport.scale";
  ASSERT_EQ(Evaluate(kScale), 1.0);
  SetPinchZoom(view_, false);
  Pinch(2.0);
  EXPECT_EQ(Evaluate(kScale), 1.0) << "a pinch magnified the page with pinch zoom off";

  // The same pinch with pinch zoom on does magnify: the pinch above did reach the view.
  SetPinchZoom(view_, true);
  Pinch(2.0);
  EXPECT_GT(Evaluate(kScale), 1.0) << "a pinch did not magnify the page with pinch zoom on";
}

}  // namespace
}  // namespace orvane::engine::webkit
