#pragma once
// A dispatcher wired to test doubles: web views that record evaluated scripts,
// an authorization that answers as told and records what it was asked, a test
// plugin `test` whose handler the test sets, and the real channel-data family.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "bridge/dispatcher.h"
#include "bridge/invoke.h"
#include "bridge/transport/channel_data.h"
#include "bridge/webview_directory.h"
#include "engine/scheme_serving.h"

namespace orvane::bridge::testing {

inline constexpr char kKey[] = "abcdefghij0123456789";
inline constexpr char kWebAppOrigin[] = "https://app.orvane.test";

class FakeWebviews : public WebviewDirectory {
 public:
  std::map<std::string, WebviewInfo, std::less<>> views = {{"main", WebviewInfo{"main", "main-window"}}};
  std::vector<std::string> scripts;  // evaluated in "main", in order

  std::optional<WebviewInfo> FindWebview(std::string_view label) const override {
    auto it = views.find(label);
    if (it == views.end()) return std::nullopt;
    return it->second;
  }
  bool EvaluateScript(const std::string& label, std::string script) override {
    if (!views.count(label)) return false;
    scripts.push_back(std::move(script));
    return true;
  }
};

class BridgeFixture {
 public:
  FakeWebviews webviews;
  // The authorization's answer: grants (allowed) or nullopt (refused).
  std::optional<GrantsRef> answer = GrantsRef();
  bool app_commands_checked = false;
  std::vector<std::string> queries;  // "cmd|window|webview|origin" per authorization call
  std::vector<std::string> handled;  // commands the test plugin was called with
  // The test plugin's handler; by default it resolves with {"command": <name>}.
  std::function<bool(Invoke&)> plugin_handler = [](Invoke& invoke) {
    invoke.responder.Resolve({{"command", invoke.command}});
    return true;
  };
  ChannelDataQueue channel_data;

  Dispatcher MakeDispatcher() {
    Authorization authorization;
    authorization.authorize = [this](const AuthorizationQuery& q) {
      queries.push_back(std::string(q.cmd) + "|" + std::string(q.window_label) + "|" + std::string(q.webview_label) +
                        "|" + q.origin.Serialized());
      return answer;
    };
    authorization.app_commands_checked = app_commands_checked;
    plugin_.name = "test";
    plugin_.handler = [this](Invoke& invoke) {
      handled.push_back(invoke.command);
      return plugin_handler(invoke);
    };
    channel_ = ChannelDataFamily(channel_data);
    CommandRoutes routes;
    routes.find_module = [this](std::string_view name) -> const bridge::CommandModule* {
      if (name == plugin_.name) return &plugin_;
      if (name == channel_.name) return &channel_;
      return nullptr;
    };
    return Dispatcher(kKey, authorization, routes);
  }

 private:
  bridge::CommandModule plugin_;
  bridge::CommandModule channel_;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The headers our own sender puts on a JSON request.
inline HeaderList SenderHeaders() {
  return {{"Content-Type", "application/json"},
          {"Bridge-Invoke-Key", kKey},
          {"Origin", kWebAppOrigin},
          {"Bridge-Callback", "1"},
          {"Bridge-Error", "2"}};
}

inline HeaderList With(HeaderList headers, const std::string& name, std::optional<std::string> value) {
  std::erase_if(headers, [&](const auto& h) { return h.first == name; });
  if (value) headers.emplace_back(name, *value);
  return headers;
}

inline engine::SchemeRequest SchemeRequestFor(const std::string& path, HeaderList headers,
                                              const std::string& method = "POST") {
  engine::SchemeRequest r;
  r.uri = "ipc://localhost" + path;
  r.method = method;
  r.path = path;
  r.headers = std::move(headers);
  r.webview_label = "main";
  return r;
}

inline std::string HeaderOf(const engine::SchemeResponse& r, const std::string& name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return "<absent>";
}

}  // namespace orvane::bridge::testing
