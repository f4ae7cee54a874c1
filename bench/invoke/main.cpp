// The floor of the invoke benchmark: the smallest GTK + WebKitGTK program in
// which a page makes sequential fetch round trips to a custom scheme. It serves
// its own page at bridge://localhost/ and answers every ipc://localhost/ request
// at once, in the scheme callback, with the headers a page's fetch needs to read
// a cross-scheme reply (Content-Type, Access-Control-Allow-Origin,
// Access-Control-Expose-Headers). Both schemes are secure and CORS-enabled, as in
// the program. The page runs WARMUP calls, then times CALLS calls and posts
// {"floor": {...}} to REPORT_URL.
//
//   orvane_bench_invoke REPORT_URL CALLS WARMUP

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

constexpr char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Orvane</title></head><body>
<script>
(async function () {
  const calls = %CALLS%, warmup = %WARMUP%;
  async function once() {
    const r = await fetch('ipc://localhost/bench', {method: 'POST', body: '{"path":"C:\\\\a\\\\b.txt"}',
                                                    headers: {'Content-Type': 'application/json'}});
    return r.json();
  }
  for (let i = 0; i < warmup; i++) await once();
  const start = performance.now();
  for (let i = 0; i < calls; i++) await once();
  const ms = performance.now() - start;
  fetch('%REPORT%', {method: 'POST', body: JSON.stringify({floor: {calls, ms, per_call_ms: ms / calls,
                                                                   calls_per_s: calls * 1000 / ms}})});
})();
</script></body></html>
)";

struct Config {
  std::string page;
};

void Reply(WebKitURISchemeRequest* request, const char* type, const std::string& body) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Bridge-Response");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void Replace(std::string& text, const std::string& token, const std::string& value) {
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

bool IsNumber(const char* text) {
  return *text != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || !IsNumber(argv[2]) || !IsNumber(argv[3]) || std::strchr(argv[1], '\'') != nullptr) {
    g_printerr("usage: orvane_bench_invoke REPORT_URL CALLS WARMUP\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  Config config{kPage};
  Replace(config.page, "%CALLS%", argv[2]);
  Replace(config.page, "%WARMUP%", argv[3]);
  Replace(config.page, "%REPORT%", argv[1]);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(
      context, "bridge",
      +[](WebKitURISchemeRequest* request, gpointer data) {
        Reply(request, "text/html", static_cast<Config*>(data)->page);
      },
      &config, nullptr);
  webkit_web_context_register_uri_scheme(
      context, "ipc",
      +[](WebKitURISchemeRequest* request, gpointer) {
        // The same small reply the program's path command gives; the body is
        // not read, as a bare answer-at-once handler would not.
        Reply(request, "application/json", "\"b.txt\"");
      },
      nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {"bridge", "ipc"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bridge://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
