// The channel benchmark's two programs in one binary.
//
//   orvane_bench_channel program
//     Orvane with the test front-end and one extra command of its own,
//     `bench_stream` {onEvent, count, size, binary}: on a background task it
//     sends `count` messages of `size` bytes (a JSON string, or raw bytes) on the
//     page's channel, then releases the channel (the end marker follows).
//
//   orvane_bench_channel floor REPORT_URL COUNT SIZE BULK
//     The reference: the smallest GTK + WebKitGTK program doing the same work
//     without the bridge: the host evaluates COUNT scripts that each hand the
//     page one JSON string of SIZE bytes, then the page fetches BULK bytes from
//     a custom scheme; both timed in the page and posted to REPORT_URL.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/command_args.h"
#include "bridge/invoke_args.h"
#include "bridge/transport/channel.h"
#include "program/program.h"
#include "program/webkit_run.h"
#include "support/json_fields.h"

namespace {

using namespace orvane;

// --- the program -------------------------------------------------------------

Result<std::pair<bridge::Channel, nlohmann::json>> StreamArguments(const bridge::Invoke& invoke,
                                                                   const bridge::ChannelRoute& route) {
  ORVANE_ASSIGN_OR_RETURN(bridge::Channel channel, bridge::ChannelArgument(invoke, "onEvent", route));
  ORVANE_ASSIGN_OR_RETURN(std::uint32_t count, bridge::ReadArgument(invoke, "count", json_fields::ReadU32));
  ORVANE_ASSIGN_OR_RETURN(std::uint32_t size, bridge::ReadArgument(invoke, "size", json_fields::ReadU32));
  ORVANE_ASSIGN_OR_RETURN(bool binary, bridge::ReadArgument(invoke, "binary", json_fields::ReadBool));
  return std::pair(std::move(channel), nlohmann::json{{"count", count}, {"size", size}, {"binary", binary}});
}

bridge::CommandHandler StreamCommand(app::Application& app) {
  return [&app](bridge::Invoke& invoke) {
    if (invoke.command != "bench_stream") return false;
    auto args = StreamArguments(invoke, app.channel_route());
    if (!args.ok()) {
      invoke.responder.Reject(args.message());
      return true;
    }
    app.tasks().Spawn([args = std::move(args).value()]() mutable {
      auto& [channel, request] = args;
      const auto count = request["count"].get<std::uint32_t>();
      const auto size = request["size"].get<std::uint32_t>();
      if (request["binary"].get<bool>()) {
        const std::string bytes(size, '\x5a');
        for (std::uint32_t i = 0; i < count; ++i) (void)channel.SendBytes(bytes);
      } else {
        const std::string text = "\"" + std::string(size < 2 ? 0 : size - 2, 'a') + "\"";
        for (std::uint32_t i = 0; i < count; ++i) (void)channel.SendJson(text);
      }
    });
    invoke.responder.Resolve(nullptr);
    return true;
  };
}

int RunProgram(std::vector<std::string> args) {
  int status = program::RunWithWebKit(program::ThisProgram(), std::move(args), [](app::Application& app) {
    return program::BridgeOptions{.app_commands = StreamCommand(app)};
  });
  std::fflush(nullptr);
  std::_Exit(status);
}

// --- the floor ---------------------------------------------------------------

constexpr char kFloorPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Orvane</title></head><body>
<script>
(function () {
  const count = %COUNT%, bulk = %BULK%;
  let received = 0, bytes = 0, start = 0;
  window.__deliver = function (value) {
    if (received === 0) start = performance.now();
    received += 1;
    bytes += value.message.length;
    if (received === count) {
      const small_ms = performance.now() - start;
      const t0 = performance.now();
      fetch('ipc://localhost/bulk').then((r) => r.arrayBuffer()).then((buffer) => {
        const bulk_ms = performance.now() - t0;
        fetch('%REPORT%', {method: 'POST', body: JSON.stringify({floor: {
          small: {count: received, bytes, ms: small_ms}, bulk: {bytes: buffer.byteLength, ms: bulk_ms}}})});
      });
    }
  };
  document.title = 'ready';
})();
</script></body></html>
)";

struct Floor {
  std::string page;
  unsigned count = 0;
  std::string text;  // one message's JSON text
  std::string bulk;  // the bulk body
  WebKitWebView* view = nullptr;
};

void Reply(WebKitURISchemeRequest* request, const char* type, const std::string& body) {
  GBytes* bytes = g_bytes_new_static(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void Replace(std::string& text, const std::string& token, const std::string& value) {
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

int RunFloor(int argc, char** argv) {
  gtk_init(&argc, &argv);
  static Floor floor;
  floor.page = kFloorPage;
  floor.count = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  const auto size = std::strtoul(argv[4], nullptr, 10);
  floor.text = "\"" + std::string(size < 2 ? 0 : size - 2, 'a') + "\"";
  floor.bulk.assign(std::strtoull(argv[5], nullptr, 10), '\x5a');
  Replace(floor.page, "%COUNT%", argv[3]);
  Replace(floor.page, "%BULK%", argv[5]);
  Replace(floor.page, "%REPORT%", argv[2]);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(
      context, "bridge", +[](WebKitURISchemeRequest* r, gpointer) { Reply(r, "text/html", floor.page); }, nullptr,
      nullptr);
  webkit_web_context_register_uri_scheme(
      context, "ipc", +[](WebKitURISchemeRequest* r, gpointer) { Reply(r, "application/octet-stream", floor.bulk); },
      nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {"bridge", "ipc"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  floor.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(floor.view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Once the page is ready, the host hands it every message back to back, as
  // the bridge does from its main loop.
  g_signal_connect(
      floor.view, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
        if (g_strcmp0(webkit_web_view_get_title(view), "ready") != 0) return;
        for (unsigned i = 0; i < floor.count; ++i) {
          std::string script = "window.__deliver({ message: " + floor.text + ", index: " + std::to_string(i) + " })";
          webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
      }),
      nullptr);
  webkit_web_view_load_uri(floor.view, "bridge://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "floor") == 0) return RunFloor(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], "program") == 0) return RunProgram({});
  std::fprintf(stderr, "usage: orvane_bench_channel program | floor REPORT_URL COUNT SIZE BULK\n");
  return 2;
}
