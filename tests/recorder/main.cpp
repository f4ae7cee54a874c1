// A test build of the program whose command dispatch records every request.
// Same run sequence, plugins, families and page scripts as the program, with
// the test front-end as its own origin; only dispatch differs: every plugin
// command passes the permission check and goes to a recorder that keeps the
// command name and its arguments and answers with the reply the page set for
// that command (null until set). The channel-data fetch still goes to its real
// family. Pages drive the recorder through the plugin `recorder`:
//   plugin:recorder|take                 the requests recorded so far, oldest
//                                        first, as [{cmd, args}]; clears them
//   plugin:recorder|reply {cmd, value}   answer `cmd` with the JSON `value`
//   plugin:recorder|reply {cmd, bytes}   answer `cmd` with these bytes (raw)
//   plugin:recorder|reply {cmd, error}   reject `cmd` with `error`
//   plugin:recorder|stream {onEvent, messages}  sends messages on a channel (below)
//   plugin:recorder|fetches              the Bridge-Channel-Id of every channel-data fetch so far
//   plugin:recorder|key                  the process invoke key, so a test page can look for
//                                        it in whatever its hooks were handed
// A request with a raw body is recorded with args {"bytes": [...]}.
// The page API end-to-end test uses it to check, from a page, which command
// each function of `window.__BRIDGE__` sends with which argument object.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/authorization/authorization.h"
#include "bridge/dispatcher.h"
#include "bridge/transport/invoke_key.h"
#include "platform/process.h"
#include "program/program.h"
#include "program/webkit_run.h"

namespace orvane::recorder {
namespace {

using nlohmann::json;

struct Reply {
  enum class Kind { kJson, kBytes, kError } kind = Kind::kJson;
  json value;         // kJson: the value; kError: the error value
  std::string bytes;  // kBytes
};

class Recorder {
 public:
  Recorder() {
    recording_.name = "recorded";
    recording_.handler = [this](bridge::Invoke& invoke) {
      Record(invoke);
      return true;
    };
    control_.name = "recorder";
    control_.commands = {"take", "reply", "stream", "fetches", "key"};
    control_.handler = [this](bridge::Invoke& invoke) { return Control(invoke); };
  }

  // Every plugin goes to the recorder except the recorder's own controls and
  // the channel-data fetch, which pages need for large channel messages.
  const bridge::CommandModule* Find(const app::Application& app, std::string_view name) const {
    if (name == "recorder") return &control_;
    if (name == "__BRIDGE_CHANNEL__") return ChannelFamily(app);
    return &recording_;
  }

  // The real channel-data family, behind a wrapper that notes the data id of
  // every fetch (read back with plugin:recorder|fetches).
  const bridge::CommandModule* ChannelFamily(const app::Application& app) const {
    std::lock_guard lock(mutex_);
    if (!channel_.handler) {
      const bridge::CommandModule* real = app.modules().Find("__BRIDGE_CHANNEL__");
      if (!real) return nullptr;
      channel_ = *real;
      channel_.handler = [this, real_handler = real->handler](bridge::Invoke& invoke) {
        {
          std::lock_guard lock(mutex_);
          auto id = invoke.headers.Get("Bridge-Channel-Id");
          fetches_.push_back(id ? json(std::string(*id)) : json());
        }
        return real_handler(invoke);
      };
    }
    return &channel_;
  }

  // Where `stream` sends its channel messages.
  void SetChannelRoute(bridge::ChannelRoute route) { route_ = std::move(route); }

 private:
  void Record(const bridge::Invoke& invoke) {
    json args;
    if (const auto* body = std::get_if<json>(&invoke.body)) {
      args = *body;
    } else {
      const std::string& raw = std::get<bridge::RawBytes>(invoke.body).bytes;
      json bytes = json::array();
      for (unsigned char c : raw) bytes.push_back(c);
      args = json{{"bytes", bytes}};
    }
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(json{{"cmd", invoke.cmd}, {"args", args}});
      if (auto it = replies_.find(invoke.cmd); it != replies_.end()) reply = it->second;
    }
    switch (reply.kind) {
      case Reply::Kind::kJson:
        invoke.responder.Resolve(reply.value);
        break;
      case Reply::Kind::kBytes:
        invoke.responder.Respond(bridge::InvokeResponse::OkRaw(reply.bytes));
        break;
      case Reply::Kind::kError:
        invoke.responder.Respond(bridge::InvokeResponse::Err(reply.value));
        break;
    }
  }

  // plugin:recorder|stream {onEvent, messages: [{json: TEXT} | {bytes: N}]}:
  // sends each message on the page's channel in order (N bytes of 0x5a), then
  // releases the channel, which sends the end marker.
  void Stream(const bridge::Invoke& invoke) {
    auto channel = bridge::ChannelArgument(invoke, "onEvent", route_);
    const json* args = std::get_if<json>(&invoke.body);
    if (!channel.ok() || !args->contains("messages") || !(*args)["messages"].is_array()) {
      invoke.responder.Reject("recorder: stream needs {onEvent, messages}");
      return;
    }
    for (const json& message : (*args)["messages"]) {
      Status sent = message.contains("json") ? channel->SendJson(message["json"].get<std::string>())
                                             : channel->SendBytes(std::string(message.value("bytes", 0u), '\x5a'));
      if (!sent.ok()) return invoke.responder.Reject(sent.message());
    }
    invoke.responder.Resolve(nullptr);
  }

  bool Control(const bridge::Invoke& invoke) {
    const json* args = std::get_if<json>(&invoke.body);
    if (invoke.command == "stream") {
      Stream(invoke);
      return true;
    }
    if (invoke.command == "fetches") {
      std::lock_guard lock(mutex_);
      invoke.responder.Resolve(json(fetches_));
      return true;
    }
    if (invoke.command == "key") {
      invoke.responder.Resolve(json(bridge::ProcessInvokeKey()));
      return true;
    }
    if (invoke.command == "take") {
      std::lock_guard lock(mutex_);
      json taken = json(std::move(requests_));
      requests_.clear();
      invoke.responder.Resolve(taken);
      return true;
    }
    if (invoke.command != "reply") return false;
    if (!args || !args->is_object() || !args->contains("cmd") || !(*args)["cmd"].is_string()) {
      invoke.responder.Reject("recorder: reply needs {cmd, value | bytes | error}");
      return true;
    }
    Reply reply;
    if (args->contains("error")) {
      reply.kind = Reply::Kind::kError;
      reply.value = (*args)["error"];
    } else if (args->contains("bytes")) {
      reply.kind = Reply::Kind::kBytes;
      for (const json& b : (*args)["bytes"]) reply.bytes.push_back(static_cast<char>(b.get<int>()));
    } else {
      reply.value = args->value("value", json());
    }
    std::lock_guard lock(mutex_);
    replies_[(*args)["cmd"].get<std::string>()] = std::move(reply);
    invoke.responder.Resolve(nullptr);
    return true;
  }

  bridge::CommandModule recording_;
  bridge::CommandModule control_;
  bridge::ChannelRoute route_;
  mutable bridge::CommandModule channel_;  // guarded by mutex_ until made
  mutable std::vector<json> fetches_;      // guarded by mutex_
  mutable std::mutex mutex_;
  std::vector<json> requests_;            // guarded by mutex_
  std::map<std::string, Reply> replies_;  // guarded by mutex_
};

// The program's bridge with a dispatcher that lets every request through to
// the recorder.
program::BridgeOptions RecordingBridge(std::shared_ptr<Recorder> recorder) {
  program::BridgeOptions options;
  options.make_dispatcher = [recorder](app::Application& app) -> Result<bridge::Dispatcher> {
    bridge::Authorization everything;
    everything.authorize = [](const bridge::AuthorizationQuery&) -> std::optional<bridge::GrantsRef> {
      return std::make_shared<const bridge::Grants>();
    };
    recorder->SetChannelRoute(app.channel_route());
    bridge::CommandRoutes routes;
    routes.find_module = [recorder, &app](std::string_view name) { return recorder->Find(app, name); };
    return bridge::Dispatcher(bridge::ProcessInvokeKey(), std::move(everything), std::move(routes));
  };
  return options;
}

}  // namespace
}  // namespace orvane::recorder

int main(int argc, char** argv) {
  using namespace orvane;
  std::vector<std::string> args(argv + 1, argv + argc);

  auto recorder = std::make_shared<recorder::Recorder>();

  app::Program program = program::ThisProgram();
  program.executable_dir = []() -> std::optional<std::string> { return std::nullopt; };
  program.relaunch = platform::Relaunch;
  int status = program::RunWithWebKit(std::move(program), std::move(args),
                                      [recorder](app::Application&) { return recorder::RecordingBridge(recorder); });
  std::fflush(nullptr);
  std::_Exit(status);
}
