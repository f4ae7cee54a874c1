#include "bridge/events/event_family.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/testing/bridge/family_call.h"

namespace orvane::bridge {
namespace {

using orvane::testing::Answer;
using orvane::testing::Call;
using nlohmann::json;
using ::testing::HasSubstr;

// The wording a page gets for a bad name. Host code that calls the event system directly gets a
// different text, the one from CheckEventName.
constexpr char kNameText[] = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// A directory in which any label exists and evaluation succeeds, so no call here can fail because
// of a closed web view. Window and web view share the label.
class LabelledWebviews : public WebviewDirectory {
 public:
  std::vector<std::pair<std::string, std::string>> scripts;
  std::optional<WebviewInfo> FindWebview(std::string_view label) const override {
    return WebviewInfo{std::string(label), std::string(label)};
  }
  bool EvaluateScript(const std::string& label, std::string script) override {
    scripts.emplace_back(label, std::move(script));
    return true;
  }
};

class EventFamilyTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: the event system needs the directory and the
  // command module needs the event system, so these three must stay in this order.
  std::shared_ptr<LabelledWebviews> webviews = std::make_shared<LabelledWebviews>();
  std::shared_ptr<EventSystem> events = std::make_shared<EventSystem>(webviews);
  bridge::CommandModule family = EventFamily(events);

  // Calls the module directly, with no key or ACL check in between. The label is passed twice, so
  // a target of kind Window or Webview with that label names the same caller.
  Answer Run(const std::string& command, json body, const std::string& webview = "main") {
    return Call(family, command, std::move(body), webview, webview);
  }
};

TEST_F(EventFamilyTest, ListenRepliesTheEventIdAndRegistersInTheCallingWebview) {
  // 4000000000 is above the signed 32-bit maximum of 2147483647 but fits u32, so a signed
  // conversion on the way to the script would show up as a negative number. The second call comes
  // from `main` and gets id 1 after `side` got 0: ids are counted across web views, not per web
  // view.
  Answer first = Run("listen", {{"event", "ready"}, {"target", {{"kind", "Any"}}}, {"handler", 4000000000u}}, "side");
  ASSERT_TRUE(first.ok) << first.data;
  EXPECT_EQ(first.value(), 0);
  ASSERT_EQ(webviews->scripts.size(), 1u);
  EXPECT_EQ(webviews->scripts[0].first, "side");
  EXPECT_THAT(webviews->scripts[0].second, HasSubstr("handlerId: 4000000000"));
  Answer second = Run("listen", {{"event", ""}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  EXPECT_EQ(second.value(), 1);  // the empty name is valid
}

TEST_F(EventFamilyTest, EmitAndEmitToDeliverWithNullForAMissingPayload) {
  ASSERT_TRUE(Run("listen", {{"event", "e"}, {"target", {{"kind", "Window"}, {"label", "main"}}}, {"handler", 1}}).ok);
  // Drops the script that `listen` itself evaluated, so that only deliveries are counted below.
  webviews->scripts.clear();
  EXPECT_EQ(Run("emit", {{"event", "e"}}).data, "null");
  EXPECT_EQ(
      Run("emit_to", {{"target", {{"kind", "AnyLabel"}, {"label", "main"}}}, {"event", "e"}, {"payload", {1, 2}}}).data,
      "null");
  // The only listener has a Window target, so this Webview target matches nothing. The reply is
  // `null` all the same, and three emits leave two scripts.
  EXPECT_EQ(Run("emit_to", {{"target", {{"kind", "Webview"}, {"label", "main"}}}, {"event", "e"}}).data, "null");
  ASSERT_EQ(webviews->scripts.size(), 2u);
  EXPECT_THAT(webviews->scripts[0].second, HasSubstr("fn({event: 'e', payload: null}, [0])"));
  EXPECT_THAT(webviews->scripts[1].second, HasSubstr("fn({event: 'e', payload: [1,2]}, [0])"));
}

TEST_F(EventFamilyTest, ListenWithARestoreIdGivesBackASetAsideListener) {
  ASSERT_TRUE(Run("listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 7}}).ok);
  events->SetAsideWebview("main");
  webviews->scripts.clear();
  Answer wrong = Run("listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 8}, {"restore", 0}});
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.data, "no listener 0 of this web view to restore");
  Answer typed = Run("listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 7}, {"restore", "0"}});
  EXPECT_EQ(typed.data, "invalid args `restore` for command `listen`: invalid type: string \"0\", expected u32");
  Answer back = Run("listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 7}, {"restore", 0}});
  ASSERT_TRUE(back.ok) << back.data;
  EXPECT_EQ(back.value(), 0);
  EXPECT_TRUE(webviews->scripts.empty()) << "the record is still in the document";
  EXPECT_EQ(events->registry().CountFor("main"), 1u);
  Answer fresh = Run("listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 7}, {"restore", nullptr}});
  EXPECT_EQ(fresh.value(), 1) << "a null restore id is a plain listen";
}

TEST_F(EventFamilyTest, UnlistenRemovesTheHostRecord) {
  ASSERT_TRUE(Run("listen", {{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", 1}}).ok);
  EXPECT_EQ(Run("unlisten", {{"event", "e"}, {"eventId", 0}}).data, "null");
  // An id that was never given out is no error: the reply is the same as for a real removal.
  EXPECT_EQ(Run("unlisten", {{"event", "e"}, {"eventId", 77}}).data, "null");
  EXPECT_EQ(events->registry().CountFor("main"), 0u);
}

TEST_F(EventFamilyTest, BadArgumentsGetTheInvalidArgsText) {
  struct Case {
    const char* command;
    json body;
    std::string text;
  };
  const json any = {{"kind", "Any"}};
  // Each text names the argument that failed and the command. In `caf\xC3\xA9!` it is the `!` that
  // fails, since the accented letter is allowed. The handler must fit u32: 4294967296 is one more
  // than the largest value, 4294967295, and is refused like -1. A body that is not an object is
  // reported under the command's first argument, `event` for `emit`.
  const Case cases[] = {
      {"listen",
       {{"event", "a b"}, {"target", any}, {"handler", 1}},
       std::string("invalid args `event` for command `listen`: ") + kNameText},
      {"listen",
       {{"event", "caf\xC3\xA9!"}, {"target", any}, {"handler", 1}},
       std::string("invalid args `event` for command `listen`: ") + kNameText},
      {"unlisten",
       {{"event", "."}, {"eventId", 1}},
       std::string("invalid args `event` for command `unlisten`: ") + kNameText},
      {"emit", {{"event", "!"}}, std::string("invalid args `event` for command `emit`: ") + kNameText},
      {"emit_to",
       {{"target", any}, {"event", "x y"}},
       std::string("invalid args `event` for command `emit_to`: ") + kNameText},
      {"listen",
       {{"event", 5}, {"target", any}, {"handler", 1}},
       "invalid args `event` for command `listen`: invalid type: integer `5`, expected a string"},
      {"listen",
       {{"target", any}, {"handler", 1}},
       "invalid args `event` for command `listen`: missing required key event"},
      {"listen",
       {{"event", "e"}, {"target", "main"}, {"handler", 1}},
       "invalid args `target` for command `listen`: invalid type: string \"main\", expected internally tagged enum "
       "EventTarget"},
      {"listen",
       {{"event", "e"}, {"target", {{"kind", "Window"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: missing field `label`"},
      {"listen",
       {{"event", "e"}, {"target", any}, {"handler", -1}},
       "invalid args `handler` for command `listen`: invalid value: integer `-1`, expected u32"},
      {"listen",
       {{"event", "e"}, {"target", any}, {"handler", 4294967296}},
       "invalid args `handler` for command `listen`: invalid value: integer `4294967296`, expected u32"},
      {"listen",
       {{"event", "e"}, {"target", any}},
       "invalid args `handler` for command `listen`: missing required key handler"},
      {"unlisten",
       {{"event", "e"}, {"eventId", "0"}},
       "invalid args `eventId` for command `unlisten`: invalid type: string \"0\", expected u32"},
      {"emit_to", {{"event", "e"}}, "invalid args `target` for command `emit_to`: missing required key target"},
      {"emit_to",
       {{"target", {{"kind", "Elsewhere"}}}, {"event", "e"}},
       "invalid args `target` for command `emit_to`: unknown variant `Elsewhere`, expected one of `Any`, `AnyLabel`, "
       "`App`, `Window`, `Webview`, `WebviewWindow`"},
      // The arguments are read in order: a bad event name of emit_to is found after the target.
      {"emit_to",
       {{"target", 1}, {"event", "!"}},
       "invalid args `target` for command `emit_to`: invalid type: integer `1`, expected internally tagged enum "
       "EventTarget"},
      {"emit", json::array({"e"}),
       "invalid args `event` for command `emit`: expected a JSON object of arguments, found array"},
  };
  for (const Case& c : cases) {
    Answer answer = Run(c.command, c.body);
    // A call that was not handled or not answered has no reply text worth comparing, so the test
    // stops there.
    ASSERT_TRUE(answer.handled && answer.answered) << c.command << " " << c.body.dump();
    EXPECT_FALSE(answer.ok) << c.command << " " << c.body.dump();
    EXPECT_EQ(answer.data, c.text) << c.command << " " << c.body.dump();
  }
  // Arguments are checked before anything is done: after all the refused calls no script has run
  // and no listener is recorded.
  EXPECT_TRUE(webviews->scripts.empty());
  EXPECT_EQ(events->registry().CountFor("main"), 0u);
}

// Raw bytes get the same kind of text as a JSON array body, again under the first argument.
TEST_F(EventFamilyTest, RawBytesAreRefused) {
  Answer answer = Call(family, "emit", RawBytes{"abc"});
  EXPECT_EQ(answer.data,
            "invalid args `event` for command `emit`: expected a JSON object of arguments, found raw bytes");
}

// Handled stays false rather than turning into an error, which leaves the "not found" reply to the
// dispatcher.
TEST_F(EventFamilyTest, UnknownCommandsAreLeftToDispatch) { EXPECT_FALSE(Run("listen_all", json::object()).handled); }

TEST_F(EventFamilyTest, PageScriptDefinesTheEventPluginInternals) {
  ASSERT_TRUE(family.script.has_value());
  EXPECT_THAT(family.script->text, HasSubstr("'__BRIDGE_EVENT_PLUGIN_INTERNALS__'"));
  EXPECT_THAT(family.script->text, HasSubstr("unregisterListener: function (event, eventId)"));
  // With this set, the script is meant for the top page and not for frames inside it.
  EXPECT_TRUE(family.script->main_frame_only);
}

}  // namespace
}  // namespace orvane::bridge
