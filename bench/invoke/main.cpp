// The invoke benchmark's program: Orvane with the test front-end, plus the
// engine's floor in the same web context: a `floor` custom scheme registered
// straight with WebKitGTK whose handler answers every request at once, in the
// scheme callback, with the headers a page's fetch needs to read a cross-scheme
// reply. The page (the front-end's bench_invoke case) times invoke and bare
// fetches to `floor:` in alternating blocks, so both share the same processes,
// profile and moment, and the ratio is not swayed by how the machine schedules
// one run against another.
//
//   orvane_bench_invoke

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program/program.h"
#include "program/webkit_run.h"

namespace {

constexpr char kFloorScheme[] = "floor";
constexpr char kFloorAnswer[] = "\"b.txt\"";  // what plugin:path|basename answers for the same path

void AnswerAtOnce(WebKitURISchemeRequest* request, gpointer) {
  GBytes* bytes = g_bytes_new_static(kFloorAnswer, sizeof kFloorAnswer - 1);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof kFloorAnswer - 1);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "application/json");
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void FindWebView(GtkWidget* widget, gpointer found) {
  if (*static_cast<WebKitWebView**>(found)) return;
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    *static_cast<WebKitWebView**>(found) = WEBKIT_WEB_VIEW(widget);
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), FindWebView, found);
  }
}

// Runs from the main loop until the program's web view exists, then adds the
// floor scheme to its web context (secure and CORS-enabled, like the bridge's).
gboolean AddFloorScheme(gpointer) {
  WebKitWebView* view = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) FindWebView(GTK_WIDGET(l->data), &view);
  g_list_free(toplevels);
  if (!view) return G_SOURCE_CONTINUE;
  WebKitWebContext* context = webkit_web_view_get_context(view);
  webkit_web_context_register_uri_scheme(context, kFloorScheme, AnswerAtOnce, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kFloorScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kFloorScheme);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  using namespace orvane;
  int status = program::RunWithWebKit(program::ThisProgram(), {}, [](app::Application&) {
    g_timeout_add(1, AddFloorScheme, nullptr);
    return program::BridgeOptions{};
  });
  std::fflush(nullptr);
  std::_Exit(status);
}
