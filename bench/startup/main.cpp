// The reference of the start-up benchmark: the smallest GTK + WebKitGTK program
// that shows a page in a 1280 x 800 window with a persistent profile folder.
// With --sandbox its web process runs in WebKit's sandbox, as Orvane's does:
// the same bare program, plus the one engine setting whose cost is not ours.
//
//   orvane_bench_startup [--sandbox] URL PROFILE_DIR

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const bool sandbox = argc == 4 && std::strcmp(argv[1], "--sandbox") == 0;
  if (sandbox) {
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  if (argc != 3) return 2;
  gtk_init(&argc, &argv);
  std::string data = argv[2];
  std::string cookies = data + "/cookies.sqlite";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", (data + "/cache").c_str(), nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  if (sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
