// libFuzzer target for what a page can send the bridge: requests on the `ipc`
// scheme (path, headers, body) and page-message envelopes, run through the real
// handlers and dispatcher. The first input byte picks the transport. Besides
// crashes, it checks that no request with a wrong key reaches a command or gets
// a reply, that every scheme reply carries the CORS headers, and that the body
// of a request with a wrong key is never read. Built and run by scripts/fuzz (bridge).
//
// Scheme input: first line the path, then "Name: value" header lines, an empty
// line, then the body. The word KEY in a header value stands for the right key.
// Message input: first line the sending document's origin (as the web process
// extension reports it), then the message text; KEY stands for the right key.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "bridge/dispatcher.h"
#include "bridge/transport/channel_data.h"
#include "bridge/transport/message_handler.h"
#include "bridge/transport/scheme_handler.h"
#include "support/media_type_syntax.h"

namespace {

using namespace orvane;

constexpr char kKey[] = "abcdefghij0123456789";

class Webviews : public bridge::WebviewDirectory {
 public:
  std::optional<bridge::WebviewInfo> FindWebview(std::string_view label) const override {
    if (label != "main") return std::nullopt;
    return bridge::WebviewInfo{"main", "main"};
  }
  bool EvaluateScript(const std::string&, std::string script) override {
    scripts += script.size();
    return true;
  }
  std::size_t scripts = 0;
};

struct World {
  Webviews webviews;
  bridge::ChannelDataQueue channel_data;
  bridge::CommandModule plugin;
  bridge::CommandModule channel = bridge::ChannelDataFamily(channel_data);
  std::string last_key;
  bool reached = false;

  bridge::Dispatcher MakeDispatcher() {
    plugin.name = "test";
    plugin.handler = [this](bridge::Invoke& invoke) {
      reached = true;
      if (invoke.command == "raw")
        invoke.responder.Respond(bridge::InvokeResponse::OkRaw(std::string(2000, 'x')));
      else if (invoke.command == "big")
        invoke.responder.Respond(bridge::InvokeResponse::OkJson("[" + std::string(9000, ' ') + "]"));
      else if (invoke.command == "fail")
        invoke.responder.Reject(invoke.cmd);
      else
        return false;
      return true;
    };
    bridge::Authorization authorization;
    authorization.authorize = [](const bridge::AuthorizationQuery& q) -> std::optional<bridge::GrantsRef> {
      if (q.origin.url() && q.origin.url()->hostname() == "allowed.test") return bridge::GrantsRef();
      return std::nullopt;
    };
    bridge::CommandRoutes routes;
    routes.find_module = [this](std::string_view name) -> const bridge::CommandModule* {
      if (name == "test") return &plugin;
      if (name == channel.name) return &channel;
      return nullptr;
    };
    return bridge::Dispatcher(kKey, authorization, routes);
  }
};

std::string ReplaceKey(std::string value) {
  for (auto pos = value.find("KEY"); pos != std::string::npos; pos = value.find("KEY", pos + 1)) {
    value.replace(pos, 3, kKey);
  }
  return value;
}

void Scheme(World& world, const std::string& text) {
  engine::SchemeRequest request;
  request.method = "POST";
  request.webview_label = "main";
  std::size_t pos = text.find('\n');
  request.path = text.substr(0, pos);
  std::string body;
  bool right_key = false;
  while (pos != std::string::npos) {
    std::size_t next = text.find('\n', pos + 1);
    std::string line = text.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    pos = next;
    if (line.empty()) {
      if (pos != std::string::npos) body = text.substr(pos + 1);
      break;
    }
    auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string value = ReplaceKey(line.substr(colon + 2));
    std::string name = line.substr(0, colon);
    if (name == "Method") {
      request.method = value;
      continue;
    }
    if (name == "Bridge-Invoke-Key" && !right_key) right_key = value == kKey;
    request.headers.emplace_back(name, value);
  }
  bool body_read = false;
  std::optional<engine::SchemeResponse> reply;
  bridge::Dispatcher dispatcher = world.MakeDispatcher();
  bridge::HandleSchemeRequest(
      request,
      [&](std::size_t limit) {
        body_read = true;
        return body.substr(0, limit + 1);
      },
      [&](engine::SchemeResponse r) { reply = std::move(r); }, world.webviews, dispatcher);
  bool first_key_right = false;
  for (const auto& [n, v] : request.headers) {
    if (n.size() == 17 && strncasecmp(n.c_str(), "Bridge-Invoke-Key", 17) == 0) {
      first_key_right = v == kKey;
      break;
    }
  }
  if ((body_read || world.reached) && !first_key_right) std::abort();
  // A refusal (no reply the page can read) is for a wrong key only.
  if (reply && reply->refused && first_key_right) std::abort();
  if (reply && !reply->refused) {
    std::size_t n = reply->headers.size();
    if (n < 2 || reply->headers[n - 2].first != "Access-Control-Allow-Origin" ||
        reply->headers[n - 1].first != "Access-Control-Expose-Headers") {
      std::abort();
    }
  }
}

void Message(World& world, const std::string& input) {
  bridge::Dispatcher dispatcher = world.MakeDispatcher();
  bridge::ConsoleBudget console;
  bridge::PendingMessages pending;
  std::size_t newline = input.find('\n');
  std::string origin = newline == std::string::npos ? std::string() : input.substr(0, newline);
  std::string text = newline == std::string::npos ? input : input.substr(newline + 1);
  bridge::HandleMessage(
      "main", ReplaceKey(text), engine::MessageSource{origin, origin.size() % 2 == 0},
      [&world](std::string script) { world.webviews.scripts += script.size(); },
      bridge::MessageServices{world.webviews, dispatcher, world.channel_data, console, pending});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  World world;
  switch (data[0] % 3) {
    case 0:
      Scheme(world, text);
      break;
    case 1:
      Message(world, text);
      break;
    case 2:
      (void)orvane::media_type::ParseMediaType(text);
      break;
  }
  return 0;
}
