#pragma once
// The menu family wired to test doubles: a recording menu backend with one
// window `main`, web views that record the scripts evaluated in them (so
// channel messages can be read back), and the real resource tables.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/transport/channel_data.h"
#include "bridge/webview_relay.h"
#include "families/menu/menu_family.h"
#include "host/resource_table.h"
#include "tests/testing/families/fake_menu_backend.h"
#include "tests/testing/bridge/family_call.h"

namespace orvane::families::menu::testing {

class RecordingWebviews : public bridge::WebviewDirectory {
 public:
  std::vector<std::string> scripts;  // evaluated in "main", in order

  std::optional<bridge::WebviewInfo> FindWebview(std::string_view label) const override {
    if (label != "main") return std::nullopt;
    return bridge::WebviewInfo{"main", "main"};
  }
  bool EvaluateScript(const std::string& label, std::string script) override {
    if (label != "main") return false;
    scripts.push_back(std::move(script));
    return true;
  }
};

class MenuFixture : public ::testing::Test {
 protected:
  MenuFixture() { relay->Attach(&webviews); }
  ~MenuFixture() override { relay->Attach(nullptr); }

  bridge::CommandModule MakeFamily(platform::EventLoop* loop = nullptr) {
    MenuFamilyParts parts;
    parts.tables = tables;
    parts.route = bridge::ChannelRoute{relay, queue};
    parts.backend = backend;
    parts.loop = loop;
    parts.package_name = "Orvane";
    parts.package_version = "1.3.0";
    parts.request_exit = [this] { ++exit_requests; };
    return MenuFamily(std::move(parts));
  }

  orvane::testing::Answer Call(const std::string& command, const nlohmann::json& args) {
    return orvane::testing::Call(family, command, args);
  }
  // The value of a command that must succeed.
  nlohmann::json Ok(const std::string& command, const nlohmann::json& args) {
    auto answer = Call(command, args);
    EXPECT_TRUE(answer.ok) << command << " " << args.dump() << ": " << answer.data;
    return answer.ok ? answer.value() : nlohmann::json();
  }
  // The error text of a command that must fail.
  std::string Fails(const std::string& command, const nlohmann::json& args) {
    auto answer = Call(command, args);
    EXPECT_TRUE(answer.handled && answer.answered && !answer.ok)
        << command << " " << args.dump() << ": " << answer.data;
    return answer.data;
  }

  // A new object: [rid, id].
  nlohmann::json New(const std::string& kind, const nlohmann::json& options = nullptr, std::uint32_t channel = 900) {
    return Ok("new", {{"kind", kind}, {"options", options}, {"handler", Channel(channel)}});
  }
  static std::string Channel(std::uint32_t id) { return "__CHANNEL__:" + std::to_string(id); }

  // Scripts that delivered a channel message to callback `channel`.
  std::vector<std::string> Delivered(std::uint32_t channel) const {
    std::vector<std::string> out;
    const std::string marker = "runCallback(" + std::to_string(channel) + ", { message: ";
    for (const std::string& script : webviews.scripts) {
      if (script.find(marker) != std::string::npos) out.push_back(script);
    }
    return out;
  }

  RecordingWebviews webviews;
  std::shared_ptr<bridge::WebviewRelay> relay = std::make_shared<bridge::WebviewRelay>();
  std::shared_ptr<bridge::ChannelDataQueue> queue = std::make_shared<bridge::ChannelDataQueue>();
  std::shared_ptr<host::ResourceTables> tables = std::make_shared<host::ResourceTables>();
  std::shared_ptr<orvane::testing::FakeMenuBackend> backend = std::make_shared<orvane::testing::FakeMenuBackend>();
  int exit_requests = 0;
  bridge::CommandModule family = MakeFamily();
};

}  // namespace orvane::families::menu::testing
