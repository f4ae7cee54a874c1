#include "bridge/dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/testing/bridge/bridge_fixture.h"

namespace orvane::bridge {
namespace {

using ::testing::ElementsAre;
using namespace orvane::bridge::testing;

class DispatcherTest : public ::testing::Test {
 protected:
  // Dispatches `cmd` with the right key; returns "ok <json>" / "error <json>", or
  // "none" when the responder was never called.
  std::string Call(const std::string& cmd, const std::string& key = kKey, RequestHeaders headers = {}) {
    InvokeRequest request;
    request.cmd = cmd;
    request.invoke_key = key;
    request.origin = ParseSerializedOrigin(kWebAppOrigin).value();
    request.body = nlohmann::json::object();
    request.headers = std::move(headers);
    std::string result = "none";
    bridge.MakeDispatcher().Dispatch(
        WebviewInfo{"main", "main-window"}, std::move(request),
        InvokeResponder([&](InvokeResponse r) { result = (r.ok() ? "ok " : "error ") + r.data(); }));
    return result;
  }

  BridgeFixture bridge;
};

TEST_F(DispatcherTest, RoutesAndRefusesWithTheExactTexts) {
  struct Case {
    const char* cmd;
    bool granted;
    const char* reply;
  };
  // `plugin:test|echo|extra` runs `echo`, so a second bar ends the command name. `hello` gets past
  // a refusing ACL because application commands are not checked by default, and `fetch` on the
  // channel plugin reaches its own header check while `other` there is refused.
  const Case cases[] = {
      {"plugin:test|echo", true, "ok {\"command\":\"echo\"}"},
      {"plugin:test|echo|extra", true, "ok {\"command\":\"echo\"}"},
      {"plugin:test|echo", false, "error \"Command plugin:test|echo not allowed by ACL\""},
      {"plugin:window", false, "error \"Command plugin:window not allowed by ACL\""},
      {"plugin:tray|new", true, "error \"Command new not found\""},
      {"hello", false, "error \"Command hello not found\""},
      {"plugin:__BRIDGE_CHANNEL__|fetch", false, "error \"missing channel id header\""},
      {"plugin:__BRIDGE_CHANNEL__|other", false,
       "error \"Command plugin:__BRIDGE_CHANNEL__|other not allowed by ACL\""},
  };
  for (const Case& c : cases) {
    // A default-made GrantsRef still counts as a grant; only nullopt refuses.
    bridge.answer = c.granted ? std::optional<GrantsRef>(GrantsRef()) : std::nullopt;
    EXPECT_EQ(Call(c.cmd), c.reply) << c.cmd;
  }
}

TEST_F(DispatcherTest, AclRefusalComesBeforeRouting) {
  bridge.answer = std::nullopt;
  Call("plugin:test|echo");
  EXPECT_TRUE(bridge.handled.empty());
}

// A handler that returns false disowns the command, and the dispatcher then writes the error
// itself. The handler has still been called, hence the entry in `handled`.
TEST_F(DispatcherTest, UnknownCommandOfAKnownPluginIsNotFound) {
  bridge.plugin_handler = [](Invoke&) { return false; };
  EXPECT_EQ(Call("plugin:test|nope"), "error \"Command nope not found\"");
  EXPECT_THAT(bridge.handled, ElementsAre("nope"));
}

TEST_F(DispatcherTest, ApplicationCommandsAreCheckedOnlyWhenTheCapabilitiesSaySo) {
  bridge.answer = std::nullopt;
  bridge.app_commands_checked = true;
  EXPECT_EQ(Call("hello"), "error \"Command hello not allowed by ACL\"");
  bridge.answer = GrantsRef();
  EXPECT_EQ(Call("hello"), "error \"Command hello not found\"");
}

// The page gets no reply at all, not even an error, and neither the ACL nor the plugin sees the
// request.
TEST_F(DispatcherTest, WrongKeyDropsTheResponderBeforeAnyCheck) {
  EXPECT_EQ(Call("plugin:test|echo", "abcdefghij012345678"), "none");
  EXPECT_EQ(Call("hello", ""), "none");
  EXPECT_TRUE(bridge.queries.empty());
  EXPECT_TRUE(bridge.handled.empty());
}

TEST_F(DispatcherTest, TheHandlerGetsTheRequestWithTheCommandNameAfterTheBar) {
  Invoke seen;
  bridge.plugin_handler = [&](Invoke& invoke) {
    seen = invoke;
    return true;  // answers later (never, here)
  };
  RequestHeaders headers;
  headers.Add("X-Thing", "1");
  EXPECT_EQ(Call("plugin:test|start_dragging", kKey, headers), "none");
  EXPECT_EQ(seen.command, "start_dragging");
  EXPECT_EQ(seen.cmd, "plugin:test|start_dragging");
  EXPECT_EQ(seen.webview.label, "main");
  EXPECT_EQ(seen.webview.window_label, "main-window");
  EXPECT_EQ(seen.origin.Serialized(), "https://app.orvane.test");
  EXPECT_EQ(seen.headers.Get("x-thing"), "1");
  EXPECT_THAT(bridge.queries, ElementsAre("plugin:test|start_dragging|main-window|main|https://app.orvane.test"));
}

TEST_F(DispatcherTest, AnExceptionInAHandlerBecomesItsError) {
  bridge.plugin_handler = [](Invoke&) -> bool { throw std::runtime_error("handler fault"); };
  EXPECT_EQ(Call("plugin:test|echo"), "error \"handler fault\"");
}

// Copies share one answered state. The delivered text is JSON, so `first` arrives with its quotes.
TEST(InvokeResponderTest, OnlyTheFirstAnswerOfAllCopiesIsDelivered) {
  std::vector<std::string> delivered;
  InvokeResponder responder([&](InvokeResponse r) { delivered.push_back(r.data()); });
  InvokeResponder copy = responder;
  copy.Resolve("first");
  responder.Reject("second");
  copy.Respond(InvokeResponse::OkRaw("third"));
  EXPECT_THAT(delivered, ElementsAre("\"first\""));
}

}  // namespace
}  // namespace orvane::bridge
