// GTK's process-wide dark-variant switch on the test display: it changes when
// asked for the other variant, and asking for the variant it already has leaves
// it alone (each set makes GTK reload the theme's style sheets).
#include "engine/webkit/window_queries_gtk.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace orvane::engine::webkit {
namespace {

bool DarkVariant() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

TEST(PreferDarkVariantTest, SetsOnlyWhatChanges) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  GtkSettings* settings = gtk_settings_get_default();
  g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  int notices = 0;
  gulong handler = g_signal_connect(
      settings, "notify::gtk-application-prefer-dark-theme",
      G_CALLBACK(+[](GObject*, GParamSpec*, gpointer count) { ++*static_cast<int*>(count); }), &notices);

  struct Step {
    bool dark;
    int notices_after;
  };
  const Step steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}};
  for (const Step& step : steps) {
    PreferDarkVariant(step.dark);
    EXPECT_EQ(DarkVariant(), step.dark);
    EXPECT_EQ(notices, step.notices_after) << "after asking for dark=" << step.dark;
  }
  g_signal_handler_disconnect(settings, handler);
}

}  // namespace
}  // namespace orvane::engine::webkit
