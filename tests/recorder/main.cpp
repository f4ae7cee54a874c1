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

#include "app/program.h"
#include "app/run.h"
#include "bridge/authorization.h"
#include "bridge/dispatcher.h"
#include "bridge/invoke_key.h"
#include "bridge/message_handler.h"
#include "bridge/page_scripts.h"
#include "bridge/scheme_handler.h"
#include "host/engine/webkit_engine.h"
#include "host/window_host.h"
#include "platform/event_loop.h"
#include "platform/process.h"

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
    control_.commands = {"take", "reply"};
    control_.handler = [this](bridge::Invoke& invoke) { return Control(invoke); };
  }

  // Every plugin goes to the recorder except the recorder's own controls and
  // the channel-data fetch, which pages need for large channel messages.
  const app::Plugin* Find(const app::Application& app, std::string_view name) const {
    if (name == "recorder") return &control_;
    if (name == "__BRIDGE_CHANNEL__") return app.families().Find(name);
    return &recording_;
  }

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

  bool Control(const bridge::Invoke& invoke) {
    const json* args = std::get_if<json>(&invoke.body);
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

  app::Plugin recording_;
  app::Plugin control_;
  std::mutex mutex_;
  std::vector<json> requests_;           // guarded by mutex_
  std::map<std::string, Reply> replies_;  // guarded by mutex_
};

// The page scripts as the program renders them: plugins, families, global API.
bridge::PageScriptSettings ScriptSettings(const app::Application& app) {
  bridge::PageScriptSettings settings;
  settings.invoke_key = bridge::ProcessInvokeKey();
  settings.freeze_prototype = app.config().app.security.freeze_prototype;
  for (const app::Plugin& plugin : app.plugins()) {
    if (plugin.script) settings.plugin_scripts.push_back(*plugin.script);
  }
  for (const app::Plugin* family : app.families().InOrder()) {
    if (family->script) settings.plugin_scripts.push_back(*family->script);
  }
  if (app.config().app.with_global_bridge) settings.global_api_scripts = app.context().global_api_scripts;
  return settings;
}

Status ConfigureRecordingBridge(app::Application& app, host::WindowHost& windows,
                                std::shared_ptr<Recorder> recorder) {
  ORVANE_ASSIGN_OR_RETURN(bridge::PageScripts rendered, bridge::PageScripts::Create(ScriptSettings(app)));
  auto scripts = std::make_shared<const bridge::PageScripts>(std::move(rendered));

  bridge::Authorization everything;
  everything.authorize = [](const bridge::AuthorizationQuery&) -> std::optional<bridge::GrantsRef> {
    return std::make_shared<const bridge::Grants>();
  };
  bridge::CommandRoutes routes;
  routes.find_plugin = [recorder, &app](std::string_view name) { return recorder->Find(app, name); };
  auto dispatcher =
      std::make_shared<const bridge::Dispatcher>(bridge::ProcessInvokeKey(), std::move(everything), std::move(routes));

  windows.AddScheme(host::CustomScheme{
      bridge::kIpcScheme, [dispatcher, &windows](const host::SchemeRequest& request,
                                                 const host::SchemeBodyReader& read_body,
                                                 host::SchemeResponder respond) {
        bridge::HandleSchemeRequest(request, read_body, respond, windows, *dispatcher);
      }});
  windows.SetCommandMessageHandler(
      [dispatcher, &windows, &app](const std::string& label, const std::string& message, const std::string& url) {
        bridge::HandleMessage(label, message, url, windows, *dispatcher, app.channel_data());
      });
  windows.SetScriptSource([scripts, &windows](const host::ScriptRequest& request) {
    bridge::ScriptTarget target;
    target.window_label = request.window_label;
    target.webview_label = request.webview_label;
    target.scheme_origin = windows.engine().SchemeOrigin(bridge::kProtocolPlaceholder, request.custom_schemes_as_https);
    return scripts->For(target);
  });
  return Ok();
}

}  // namespace
}  // namespace orvane::recorder

int main(int argc, char** argv) {
  using namespace orvane;
  std::vector<std::string> args(argv + 1, argv + argc);

  std::unique_ptr<host::EngineAdapter> engine;
  std::unique_ptr<host::WindowHost> windows;
  auto recorder = std::make_shared<recorder::Recorder>();

  app::Program program = app::ThisProgram();
  program.create_event_loop = platform::CreateGtkEventLoop;
  program.executable_dir = []() -> std::optional<std::string> { return std::nullopt; };
  program.relaunch = platform::Relaunch;
  program.create_windows = [&](const std::shared_ptr<app::Application>& app) -> Status {
    std::weak_ptr<app::Application> weak = app;
    engine = host::CreateWebKitEngine(host::WebKitEngineHooks{
        [weak] {
          if (auto a = weak.lock()) a->RequestExit(0);
        },
        nullptr});
    windows = std::make_unique<host::WindowHost>(*app, *engine);
    if (Status s = recorder::ConfigureRecordingBridge(*app, *windows, recorder); !s) return s;
    return windows->CreateConfiguredWindows();
  };
  int status = app::Run(program, std::move(args));
  windows.reset();
  engine.reset();
  std::fflush(nullptr);
  std::_Exit(status);
}
