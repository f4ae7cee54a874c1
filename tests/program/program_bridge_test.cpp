// The program's wiring of the bridge into every web view, against the recording
// engine: the ipc scheme after the asset scheme, the scripts after the host's
// own ipc script, and both transports answering.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "bridge/transport/invoke_key.h"
#include "host/window_host.h"
#include "program/program.h"
#include "support/json_text.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::program {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class ProgramBridgeTest : public ::testing::Test, public orvane::testing::AppWindows {
 protected:
  void SetUp() override {
    // The wiring comes before the windows, so that the views created next already get its schemes
    // and scripts.
    ASSERT_TRUE(program::ConfigureWindowHost(app, windows, engine, menus).ok());
    ASSERT_TRUE(windows.CreateConfiguredWindows().ok());
  }

  // Sends an empty JSON object as a page of the main window would and returns the reply. Nothing
  // is returned when the ipc scheme is not registered or the handler has not answered by the time
  // it returns.
  std::optional<engine::SchemeResponse> Ipc(const std::string& path, const std::string& key) {
    auto it = std::find_if(engine.schemes.begin(), engine.schemes.end(), [](auto& s) { return s.name == "ipc"; });
    if (it == engine.schemes.end()) return std::nullopt;
    engine::SchemeRequest request;
    request.method = "POST";
    request.path = path;
    request.webview_label = "main";
    request.headers = {{"Content-Type", "application/json"},
                       {"Bridge-Invoke-Key", key},
                       {"Origin", "https://app.orvane.test"},
                       {"Bridge-Callback", "1"},
                       {"Bridge-Error", "2"}};
    std::optional<engine::SchemeResponse> reply;
    it->handler(
        request, [](std::size_t) { return std::string("{}"); },
        [&](engine::SchemeResponse r) { reply = std::move(r); });
    return reply;
  }

  std::shared_ptr<orvane::testing::FakeMenuBackend> menus = std::make_shared<orvane::testing::FakeMenuBackend>();
};

TEST_F(ProgramBridgeTest, EveryWebviewGetsTheSchemeAndTheScriptsInOrder) {
  // Only the two kinds of call whose order matters are kept. Scheme calls stay whole; script calls
  // are cut to 40 characters plus their last word, which keeps a failure message readable.
  std::vector<std::string> relevant;
  for (const std::string& call : engine.calls) {
    if (call.rfind("RegisterScheme", 0) == 0) relevant.push_back(call);
    if (call.rfind("AddDocumentStartScript", 0) == 0)
      relevant.push_back(call.substr(0, 40) + "..." + call.substr(call.rfind(' ')));
  }
  // Two schemes and ten scripts. The checks below go by index, so a script added or moved shifts
  // them: 6 to 8 are the family scripts and 9 to 11 the global ones.
  ASSERT_EQ(relevant.size(), 12u) << ::testing::PrintToString(relevant);
  EXPECT_EQ(relevant[0], "RegisterScheme bridge");
  EXPECT_EQ(relevant[1], "RegisterScheme ipc");
  // Every bootstrap script is for the top frame only, as is the engine's
  // message channel.
  EXPECT_THAT(engine.calls, ::testing::Not(Contains(HasSubstr("(all frames)"))));
  // The path, event and window families' scripts, wrapped like every plugin
  // script, then the three global page API scripts.
  EXPECT_THAT(relevant[6], StartsWith("AddDocumentStartScript (function () { "));
  EXPECT_THAT(relevant[7], StartsWith("AddDocumentStartScript (function () { "));
  EXPECT_THAT(relevant[8], StartsWith("AddDocumentStartScript (function () { "));
  EXPECT_THAT(relevant[9], StartsWith("AddDocumentStartScript // The global pag"));
  // Index of the first call that holds the text, or the number of calls when none does.
  auto position = [&](std::string_view text) {
    auto it = std::find_if(engine.calls.begin(), engine.calls.end(),
                           [&](const std::string& call) { return call.find(text) != std::string::npos; });
    return it - engine.calls.begin();
  };
  EXPECT_LT(position("__BRIDGE_EVENT_PLUGIN_INTERNALS__"), position("data-bridge-drag-region"));
  EXPECT_LT(position("data-bridge-drag-region"), position("window.__BRIDGE__=__BRIDGE_IIFE__;"));
  // A missing text would sit at the end and still pass as later than the others, so this proves
  // the drag-region script was found.
  EXPECT_LT(position("data-bridge-drag-region"), static_cast<std::ptrdiff_t>(engine.calls.size()));
  EXPECT_THAT(engine.calls, Contains(HasSubstr("Object.defineProperty(window, '__BRIDGE_EVENT_PLUGIN_INTERNALS__'")));
  EXPECT_THAT(engine.calls, Contains(HasSubstr("window.__BRIDGE__=__BRIDGE_IIFE__;")));
  // After C++ unescaping the script holds two backslashes between the quotes, which JavaScript
  // reads as one: the Windows path separator.
  EXPECT_THAT(engine.calls, Contains(HasSubstr("value: Object.freeze({ sep: \"\\\\\", delimiter: \";\" })")));
  EXPECT_THAT(engine.calls, Contains(HasSubstr("currentWindow: { label: \"main\" }")));
  EXPECT_THAT(engine.calls, Contains(HasSubstr("const schemeOrigin = \"{protocol}://localhost\";")));
  EXPECT_THAT(engine.calls, Contains(HasSubstr(json_text::Quote(bridge::ProcessInvokeKey()))));
  // The web process drops page messages without the key before they reach us.
  ASSERT_EQ(engine.contexts.size(), 1u);
  EXPECT_EQ(engine.contexts[0].message_key.member, "__BRIDGE_INVOKE_KEY__");
  EXPECT_EQ(engine.contexts[0].message_key.value, bridge::ProcessInvokeKey());
}

TEST_F(ProgramBridgeTest, TheIpcSchemeAnswersWithTheProcessKeyOnly) {
  auto reply = Ipc("/hello", bridge::ProcessInvokeKey());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "\"Command hello not found\"");
  // %3A is a colon and %7C a bar, so the command is plugin:updater|check. It is refused by the
  // permission check, while the plain hello above got as far as the lookup.
  reply = Ipc("/plugin%3Aupdater%7Ccheck", bridge::ProcessInvokeKey());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "\"Command plugin:updater|check not allowed by ACL\"");
  // A freshly made key differs from the process key, and a refusal is told by its flag, not by a
  // body.
  reply = Ipc("/hello", bridge::MakeInvokeKey());
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->refused) << "another key is refused, without a reply to read";
}

TEST_F(ProgramBridgeTest, PageMessagesAreAnsweredInTheirWebview) {
  ASSERT_EQ(engine.handlers.size(), 1u);
  // The two ids differ so the reply shows which was used: an unknown command must come back
  // through the error id, 6.
  nlohmann::json envelope = {{"cmd", "hello"},
                             {"callback", 5},
                             {"error", 6},
                             {"payload", nullptr},
                             {"__BRIDGE_INVOKE_KEY__", bridge::ProcessInvokeKey()}};
  std::vector<std::string> replies;
  auto reply = [&replies](std::string script) { replies.push_back(std::move(script)); };
  const engine::MessageSource page{"https://app.orvane.test", true};
  engine.handlers[0].command_message(envelope.dump(), page, reply);
  engine.handlers[0].command_message("nonsense", page, reply);  // no key: dropped unread
  // Put together as text because a json value cannot hold a broken payload. The right key gets it
  // past the drop, so the parse error is reported.
  engine.handlers[0].command_message(
      "{\"__BRIDGE_INVOKE_KEY__\":\"" + bridge::ProcessInvokeKey() + "\",\"payload\":nonsense}", page, reply);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], "window.__BRIDGE_INTERNALS__.runCallback(6, \"Command hello not found\")");
  EXPECT_THAT(replies[1], StartsWith("console.error(\"JSON error: "));
}

TEST_F(ProgramBridgeTest, AWebviewThatIsGoneIsNotFound) {
  auto found = windows.FindWebview("main");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->window_label, "main");
  EXPECT_FALSE(windows.FindWebview("other"));
  engine.views.clear();  // the page closed its web view
  EXPECT_FALSE(windows.FindWebview("main"));
  // The ipc handler is still registered after the views are gone. With the right key the request
  // passes the key check and fails only on finding its web view, hence 500 and not a refusal.
  auto reply = Ipc("/hello", bridge::ProcessInvokeKey());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 500);
  EXPECT_EQ(reply->body, "failed to acquire webview reference");
}

}  // namespace
}  // namespace orvane::program
