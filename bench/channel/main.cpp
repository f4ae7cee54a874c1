// The channel benchmark's two programs in one binary.
//
//   orvane_bench_channel program BULK
//     Orvane with the test front-end and one extra command of its own,
//     `bench_stream` {onEvent, count, size, binary}: on a background task it
//     sends `count` messages of `size` bytes (a JSON string, or raw bytes) on the
//     page's channel, then releases the channel (the end marker follows). The
//     BULK bytes of the one large binary message are made when the program
//     starts, as the floor makes its body, so that both time only the transfer.
//
//   orvane_bench_channel floor REPORT_URL COUNT SIZE BULK
//     The reference: the smallest GTK + WebKitGTK program doing the same work
//     without the bridge: the host evaluates COUNT scripts that each hand the
//     page one JSON string of SIZE bytes, then the page fetches BULK bytes from
//     a custom scheme; both timed in the page and posted to REPORT_URL. Between
//     the two, as the program's page does, COUNT / 5 messages at the parking
//     size: the host evaluates one script per message that fetches its 8 KiB
//     of JSON from the custom scheme, as the bridge has its page fetch a
//     parked body (without the command protocol around the fetch).
//
//   orvane_bench_channel floor-sandboxed REPORT_URL COUNT SIZE BULK
//     The same with WebKit's web-process sandbox on, as Orvane always runs it:
//     shows how much of the gap to the bare floor is the sandbox's.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/command_args.h"
#include "bridge/transport/channel.h"
#include "program/program.h"
#include "program/webkit_run.h"
#include "support/json_fields.h"

namespace {

using namespace orvane;

// The size of a message the benchmark page has parked: the inline limit, at which a body is parked.
constexpr std::size_t kParkedSize = 8192;

// --- the program -------------------------------------------------------------

Result<std::pair<bridge::Channel, nlohmann::json>> StreamArguments(const bridge::Invoke& invoke,
                                                                   const bridge::ChannelRoute& route) {
  ORVANE_ASSIGN_OR_RETURN(bridge::Channel channel, bridge::ChannelArgument(invoke, "onEvent", route));
  ORVANE_ASSIGN_OR_RETURN(std::uint32_t count, bridge::ReadArgument(invoke, "count", json_fields::ReadU32));
  ORVANE_ASSIGN_OR_RETURN(std::uint32_t size, bridge::ReadArgument(invoke, "size", json_fields::ReadU32));
  ORVANE_ASSIGN_OR_RETURN(bool binary, bridge::ReadArgument(invoke, "binary", json_fields::ReadBool));
  return std::pair(std::move(channel), nlohmann::json{{"count", count}, {"size", size}, {"binary", binary}});
}

// The bytes of the one large binary message, made at start; taken by the
// command that sends a message of that size.
struct PreparedBulk {
  std::mutex mutex;
  std::string bytes;
};

std::string BinaryMessage(PreparedBulk& prepared, std::uint32_t size) {
  std::lock_guard lock(prepared.mutex);
  if (prepared.bytes.size() == size) return std::move(prepared.bytes);
  return std::string(size, '\x5a');
}

bridge::CommandHandler StreamCommand(app::Application& app, const std::shared_ptr<PreparedBulk>& prepared) {
  return [&app, prepared](bridge::Invoke& invoke) {
    if (invoke.command != "bench_stream") return false;
    auto args = StreamArguments(invoke, app.channel_route());
    if (!args.ok()) {
      invoke.responder.Reject(args.message());
      return true;
    }
    app.tasks().Spawn([args = std::move(args).value(), prepared]() mutable {
      auto& [channel, request] = args;
      const auto count = request["count"].get<std::uint32_t>();
      const auto size = request["size"].get<std::uint32_t>();
      if (request["binary"].get<bool>()) {
        std::string bytes = BinaryMessage(*prepared, size);
        // The last message takes the bytes themselves, as a command hands over what it made.
        for (std::uint32_t i = 0; i + 1 < count; ++i) (void)channel.SendBytes(bytes);
        if (count > 0) (void)channel.SendBytes(std::move(bytes));
      } else {
        const std::string text = "\"" + std::string(size < 2 ? 0 : size - 2, 'a') + "\"";
        for (std::uint32_t i = 0; i < count; ++i) (void)channel.SendJson(text);
      }
    });
    invoke.responder.Resolve(nullptr);
    return true;
  };
}

int RunProgram(std::size_t bulk) {
  auto prepared = std::make_shared<PreparedBulk>();
  prepared->bytes.assign(bulk, '\x5a');
  int status = program::RunWithWebKit(program::ThisProgram(), {}, [prepared](app::Application& app) {
    return program::BridgeOptions{.app_commands = StreamCommand(app, prepared)};
  });
  std::fflush(nullptr);
  std::_Exit(status);
}

// --- the floor ---------------------------------------------------------------

constexpr char kFloorPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Orvane</title></head><body>
<script>
(function () {
  const count = %COUNT%, parked = %PARKED%, bulk = %BULK%;
  const result = {};
  let received = 0, bytes = 0, start = 0;
  window.__deliver = function (value) {
    if (received === 0) start = performance.now();
    received += 1;
    bytes += value.message.length;
    if (received === count) {
      result.small = {count: received, bytes, ms: performance.now() - start};
      received = 0;
      bytes = 0;
      start = performance.now();
      document.title = 'parked';  // the host now starts the parked fetches
    }
  };
  // A parked message as the bridge's page gets it: fetched, its JSON read, then handed on.
  window.__arrived = function (value) {
    received += 1;
    bytes += value.message.length;
    if (received === parked) {
      result.parked = {count: received, bytes, ms: performance.now() - start};
      const t0 = performance.now();
      fetch('ipc://localhost/bulk').then((r) => r.arrayBuffer()).then((buffer) => {
        result.bulk = {bytes: buffer.byteLength, ms: performance.now() - t0};
        fetch('%REPORT%', {method: 'POST', body: JSON.stringify({floor: result})});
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
  unsigned parked = 0;
  std::string text;         // one small message's JSON text
  std::string parked_text;  // one parked message's JSON text
  std::string bulk;         // the bulk body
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

int RunFloor(int argc, char** argv, bool sandboxed) {
  gtk_init(&argc, &argv);
  static Floor floor;
  floor.page = kFloorPage;
  floor.count = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  const auto size = std::strtoul(argv[4], nullptr, 10);
  floor.text = "\"" + std::string(size < 2 ? 0 : size - 2, 'a') + "\"";
  // The program's benchmark page streams a fifth as many messages at the parking size.
  floor.parked = std::max(1U, floor.count / 5);
  floor.parked_text = "\"" + std::string(kParkedSize - 2, 'a') + "\"";
  floor.bulk.assign(std::strtoull(argv[5], nullptr, 10), '\x5a');
  Replace(floor.page, "%COUNT%", argv[3]);
  Replace(floor.page, "%PARKED%", std::to_string(floor.parked));
  Replace(floor.page, "%BULK%", argv[5]);
  Replace(floor.page, "%REPORT%", argv[2]);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  if (sandboxed) webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(
      context, "bridge", +[](WebKitURISchemeRequest* r, gpointer) { Reply(r, "text/html", floor.page); }, nullptr,
      nullptr);
  webkit_web_context_register_uri_scheme(
      context, "ipc",
      +[](WebKitURISchemeRequest* r, gpointer) {
        if (std::strcmp(webkit_uri_scheme_request_get_path(r), "/parked") == 0) {
          Reply(r, "application/json", floor.parked_text);
        } else {
          Reply(r, "application/octet-stream", floor.bulk);
        }
      },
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
        const char* title = webkit_web_view_get_title(view);
        if (g_strcmp0(title, "ready") == 0) {
          for (unsigned i = 0; i < floor.count; ++i) {
            std::string script = "window.__deliver({ message: " + floor.text + ", index: " + std::to_string(i) + " })";
            webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
          }
        } else if (g_strcmp0(title, "parked") == 0) {
          // Each message too large to paste: a script that fetches it, as the bridge parks it.
          for (unsigned i = 0; i < floor.parked; ++i) {
            std::string script =
                "fetch('ipc://localhost/parked').then((r) => r.json()).then((m) => window.__arrived({ message: m, "
                "index: " +
                std::to_string(i) + " }))";
            webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
          }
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
  if (argc == 6 && std::strcmp(argv[1], "floor") == 0) return RunFloor(argc, argv, false);
  if (argc == 6 && std::strcmp(argv[1], "floor-sandboxed") == 0) return RunFloor(argc, argv, true);
  if (argc == 3 && std::strcmp(argv[1], "program") == 0) return RunProgram(std::strtoull(argv[2], nullptr, 10));
  std::fprintf(stderr, "usage: orvane_bench_channel program BULK | floor[-sandboxed] REPORT_URL COUNT SIZE BULK\n");
  return 2;
}
