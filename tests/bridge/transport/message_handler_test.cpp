/*
 * Tests the path of a message posted by a page: HandleMessage looks up the web view, checks the
 * key in the raw text, parses the envelope, has the permission check judge the sender's origin,
 * runs the command and answers with a script. The fixture records these scripts, the handled
 * commands and the permission queries, so a test can tell a silent drop from a console line or a
 * callback. Console lines and unanswered messages are limited per web view. PendingMessages,
 * ConsoleBudget and ChannelDataQueue, which keep state between messages, also have tests of their
 * own.
 */
#include "bridge/transport/message_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/request_limits.h"
#include "bridge/transport/message_reply.h"
#include "support/json_text.h"
#include "tests/testing/bridge/bridge_fixture.h"

namespace orvane::bridge {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace orvane::bridge::testing;

constexpr char kPage[] = "https://app.orvane.test";

// Success runs callback 11 and failure callback 22, so the number in a recorded script tells which
// way a call ended. With null options the member is left out altogether.
nlohmann::json Envelope(const std::string& cmd, nlohmann::json options = nullptr) {
  nlohmann::json e = {
      {"cmd", cmd}, {"callback", 11}, {"error", 22}, {"payload", {{"a", 1}}}, {"__BRIDGE_INVOKE_KEY__", kKey}};
  if (!options.is_null()) e["options"] = options;
  return e;
}

class MessageHandlerTest : public ::testing::Test {
 protected:
  // Each post gets a new dispatcher, but the console budget, the pending messages and the channel
  // data belong to the fixture and carry over from one post to the next within a test.
  void Post(const std::string& text, const std::string& label = "main", engine::MessageSource source = {kPage, true}) {
    Dispatcher dispatcher = bridge.MakeDispatcher();
    HandleMessage(
        label, text, source, [this](std::string script) { bridge.webviews.scripts.push_back(script); },
        MessageServices{bridge.webviews, dispatcher, bridge.channel_data, console, pending});
  }
  void Post(const nlohmann::json& envelope) { Post(envelope.dump()); }
  void Post(const char* text) { Post(std::string(text)); }

  // Answers every `test` command with `response`.
  void AnswerWith(InvokeResponse response) {
    bridge.plugin_handler = [response](Invoke& invoke) {
      invoke.responder.Respond(response);
      return true;
    };
  }

  const std::vector<std::string>& scripts() { return bridge.webviews.scripts; }

  BridgeFixture bridge;
  ConsoleBudget console;
  PendingMessages pending;
};

TEST_F(MessageHandlerTest, EnvelopeFailuresLogAJsonErrorAndRunNoCallback) {
  nlohmann::json ok = Envelope("plugin:test|echo");
  auto without = [&](const char* member) {
    nlohmann::json e = ok;
    e.erase(member);
    return e.dump();
  };
  auto with = [&](const char* member, nlohmann::json value) {
    nlohmann::json e = ok;
    e[member] = value;
    return e.dump();
  };
  std::string key_member = std::string("\"__BRIDGE_INVOKE_KEY__\":\"") + kKey + "\"";
  // Each text carries the right key, since without it the message would be dropped silently and
  // not logged. The first two are broken JSON, the next four lack a required member, and the
  // others hold a wrong type or a callback id outside the unsigned 32-bit range.
  const std::string cases[] = {
      "{" + key_member + ",\"payload\":[1,2,]}",
      "{" + key_member + ",\"payload\":[1,2],\"cmd\":tru}",
      without("cmd"),
      without("callback"),
      without("error"),
      without("payload"),
      with("cmd", 5),
      with("callback", -1),
      with("callback", 4294967296LL),
      with("error", 1.5),
      with("options", "x"),
      with("options", {{"headers", {{"A", 1}}}}),
      with("options", {{"headers", "A: 1"}}),
      with("options", {{"customProtocolIpcBlocked", "yes"}}),
  };
  for (const std::string& text : cases) {
    // The scripts are cleared for each case, but the console budget is not: all fourteen lines are
    // drawn from the budget of "main". A table grown past the burst could stop getting its lines.
    bridge.webviews.scripts.clear();
    Post(text);
    ASSERT_EQ(scripts().size(), 1u) << text;
    EXPECT_THAT(scripts()[0], StartsWith("console.error(\"JSON error: ")) << text;
    EXPECT_THAT(scripts()[0], ::testing::EndsWith("\")")) << text;
  }
  EXPECT_TRUE(bridge.handled.empty());
}

TEST_F(MessageHandlerTest, TheJsonErrorTextCannotBreakOutOfItsStringLiteral) {
  // The reader's message quotes the text it stopped at.
  Post(std::string("{\"__BRIDGE_INVOKE_KEY__\":\"") + kKey + "\",\"payload\":[</script><script>alert(1)]}");
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_THAT(scripts()[0], StartsWith("console.error(\"JSON error: "));
  // No `<` may be left at all, so the quoted input cannot form a closing script tag.
  EXPECT_EQ(scripts()[0].find('<'), std::string::npos) << scripts()[0];
}

TEST_F(MessageHandlerTest, VanishedWebviewOrWrongKeyGetsNothing) {
  Post(Envelope("plugin:test|echo").dump(), "gone");
  nlohmann::json wrong = Envelope("plugin:test|echo");
  wrong["__BRIDGE_INVOKE_KEY__"] = "abcdefghij012345678Y";
  Post(wrong);
  // Neither a console line nor the error callback: the sender learns nothing, unlike with the
  // refusals tested further down.
  EXPECT_TRUE(scripts().empty());
  EXPECT_TRUE(bridge.handled.empty());
}

// The key is read from the text before anything is parsed: a text without it,
// or with it only where the parsed envelope would not take it from, is
// dropped without a word, however malformed or large the rest.
TEST_F(MessageHandlerTest, TextsWithoutTheKeyAreDroppedUnparsed) {
  nlohmann::json nested = Envelope("plugin:test|echo");
  nested.erase("__BRIDGE_INVOKE_KEY__");
  // The right key, but inside the payload, where it does not count.
  nested["payload"] = {{"__BRIDGE_INVOKE_KEY__", kKey}};
  nlohmann::json no_string = Envelope("plugin:test|echo");
  no_string["__BRIDGE_INVOKE_KEY__"] = nullptr;
  std::string flood = "{\"cmd\":\"plugin:test|echo\",\"callback\":1,\"error\":2,\"payload\":[";
  // About a million three-byte elements put roughly 3 MiB of text in front of the key member,
  // which comes last.
  for (int i = 0; i < (1 << 20); ++i) flood += "{},";
  flood += "{}],\"__BRIDGE_INVOKE_KEY__\":\"00000000000000000000\"}";
  const std::string key = std::string("\"__BRIDGE_INVOKE_KEY__\":\"") + kKey + "\"";
  // The last but one text has the right key twice and is otherwise complete; a repeated key member
  // is dropped like a missing one.
  const std::string cases[] = {
      "{\"cmd\": ",
      "[1,2]",
      "</script><script>alert(1)",
      nested.dump(),
      no_string.dump(),
      flood,
      "{" + key + "," + key + ",\"cmd\":\"plugin:test|echo\",\"callback\":1,\"error\":2,\"payload\":{}}",
      "{" + key + ",\"cmd\":\"plugin:test|echo\"",  // truncated: the key alone does not make it an envelope
  };
  for (const std::string& text : cases) {
    Post(text);
    EXPECT_TRUE(scripts().empty()) << text.substr(0, 80);
  }
  EXPECT_TRUE(bridge.handled.empty());
}

// Messages held until their answer are bounded per web view: one more is
// refused with the limit text (within the console budget), and a slot is
// free again as soon as an answer has gone.
TEST_F(MessageHandlerTest, HeldMessagesAreBoundedPerWebview) {
  std::vector<InvokeResponder> unanswered;
  bridge.plugin_handler = [&unanswered](Invoke& invoke) {
    // Keeping a copy of the responder leaves the message unanswered, so its slot stays taken after
    // Post returns.
    unanswered.push_back(invoke.responder);
    return true;
  };
  for (std::size_t i = 0; i < kMaxPendingMessages; ++i) Post(Envelope("plugin:test|echo"));
  EXPECT_EQ(unanswered.size(), kMaxPendingMessages);
  EXPECT_TRUE(scripts().empty());

  Post(Envelope("plugin:test|echo"));
  // The count has not moved, so the refused message did not reach the command.
  EXPECT_EQ(unanswered.size(), kMaxPendingMessages);
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_EQ(scripts()[0], "console.error(" + json_text::Quote(PendingMessagesText()) + ")");

  // Another web view has its own bound.
  bridge.webviews.views.emplace("second", WebviewInfo{"second", "main-window"});
  bridge.webviews.scripts.clear();
  Post(Envelope("plugin:test|echo").dump(), "second");
  EXPECT_EQ(unanswered.size(), kMaxPendingMessages + 1);

  // One answer frees one slot, although the command still keeps its responder.
  unanswered.front().Resolve(nullptr);
  EXPECT_EQ(pending.HeldFor("main"), kMaxPendingMessages - 1);
  Post(Envelope("plugin:test|echo"));
  // The held total is now the full bound for "main", one for "second" and the one just admitted,
  // while the answered responder still sits in the vector. "main" is full again, so the next post
  // is refused.
  EXPECT_EQ(unanswered.size(), kMaxPendingMessages + 2);
  Post(Envelope("plugin:test|echo"));
  EXPECT_EQ(unanswered.size(), kMaxPendingMessages + 2);

  // A dropped responder frees its slot too.
  unanswered.clear();
  EXPECT_EQ(pending.HeldFor("main"), 0u);
  EXPECT_EQ(pending.HeldFor("second"), 0u);
}

TEST(PendingMessagesTest, BoundsMessagesAndBytesPerWebview) {
  // At most three messages and 100 bytes may be held for each web view.
  PendingMessages pending(PendingMessages::Limits{3, 100});
  // Admit returns an owning handle, or null when it refuses. The slot and its bytes stay taken for
  // as long as the handle lives; 60 + 40 uses up the bytes exactly.
  auto a = pending.Admit("main", 60);
  auto b = pending.Admit("main", 40);
  EXPECT_TRUE(a && b);
  EXPECT_EQ(pending.Admit("main", 1), nullptr) << "the bytes are used up";
  EXPECT_NE(pending.Admit("other", 100), nullptr) << "each web view has its own bound";
  // The handle from the line above was a temporary and is already gone, so "other" holds nothing
  // here and 101 bytes fail on size alone.
  EXPECT_EQ(pending.Admit("other", 101), nullptr) << "one message larger than the bound";
  // This gives back 60 bytes and leaves 40. With 30 and 0 more, three messages hold 70 bytes, so
  // the next one is refused for the count although 30 bytes are free.
  a.reset();
  auto c = pending.Admit("main", 30);
  auto d = pending.Admit("main", 0);
  EXPECT_TRUE(c && d);
  EXPECT_EQ(pending.Admit("main", 0), nullptr) << "the count is used up";
  b.reset();
  c.reset();
  d.reset();
  EXPECT_EQ(pending.HeldFor("main"), 0u);
}

TEST_F(MessageHandlerTest, RefusalsRunTheErrorCallbackAndTheDocumentOriginIsClassified) {
  // With no answer set, the permission check refuses everything. The reply to a plugin command
  // says it is not allowed, that to a plain command says it was not found.
  bridge.answer = std::nullopt;
  Post(Envelope("plugin:test|echo"));
  Post(Envelope("hello"));
  EXPECT_THAT(
      scripts(),
      ElementsAre("window.__BRIDGE_INTERNALS__.runCallback(22, \"Command plugin:test|echo not allowed by ACL\")",
                  "window.__BRIDGE_INTERNALS__.runCallback(22, \"Command hello not found\")"));
  // A query records the command, the window, the web view and the origin, in that order. Both
  // commands were checked, even the one reported as not found.
  EXPECT_THAT(bridge.queries, ElementsAre("plugin:test|echo|main-window|main|https://app.orvane.test",
                                          "hello|main-window|main|https://app.orvane.test"));
}

TEST_F(MessageHandlerTest, AMessageIsJudgedByTheOriginOfTheDocumentThatSentIt) {
  bridge.answer = std::nullopt;
  // The web view is the same in all three posts and only the reported source changes, so the
  // origin in each query must come from the source.
  Post(Envelope("hello").dump(), "main", {"https://elsewhere.test", false});
  Post(Envelope("hello").dump(), "main", {"bridge://localhost", true});
  Post(Envelope("hello").dump(), "main", {"null", false});
  EXPECT_THAT(bridge.queries, ElementsAre("hello|main-window|main|https://elsewhere.test",
                                          "hello|main-window|main|bridge://localhost", "hello|main-window|main|null"));
}

TEST_F(MessageHandlerTest, AMessageWhoseOriginDoesNotParseGetsNoReply) {
  // An origin that cannot be read differs from the opaque "null" above, which is still judged:
  // here the permission check is not even asked.
  Post(Envelope("plugin:test|echo").dump(), "main", {"not an origin", false});
  Post(Envelope("plugin:test|echo").dump(), "main", {"", true});
  EXPECT_TRUE(scripts().empty());
  EXPECT_TRUE(bridge.queries.empty());
  EXPECT_TRUE(bridge.handled.empty());
}

TEST_F(MessageHandlerTest, MalformedMessagesGetAFewConsoleLinesNotOneEach) {
  // The key is right and the payload is broken, so each text gets as far as the parser and asks
  // for a console line.
  const std::string nonsense = std::string("{\"__BRIDGE_INVOKE_KEY__\":\"") + kKey + "\",\"payload\":nonsense}";
  for (int i = 0; i < 500; ++i) Post(nonsense);
  EXPECT_EQ(scripts().size(), static_cast<std::size_t>(ConsoleBudget::kBurst));
  // Another web view has its own budget.
  bridge.webviews.views.emplace("second", WebviewInfo{"second", "main-window"});
  bridge.webviews.scripts.clear();
  Post(nonsense, "second");
  EXPECT_EQ(scripts().size(), 1u);
}

TEST(ConsoleBudgetTest, RefillsOverTimeUpToTheBurst) {
  ConsoleBudget budget;
  // Time points are passed in, so refilling is tested without waiting.
  const auto start = ConsoleBudget::Clock::time_point{} + std::chrono::hours(1);
  int taken = 0;
  while (budget.Take("main", start)) ++taken;
  // The clock stands still in this loop, so nothing is refilled and exactly one burst can be
  // taken.
  EXPECT_EQ(taken, static_cast<int>(ConsoleBudget::kBurst));
  EXPECT_FALSE(budget.Take("main", start + std::chrono::milliseconds(100)));
  EXPECT_TRUE(budget.Take("main", start + std::chrono::seconds(1)));
  taken = 0;
  while (budget.Take("main", start + std::chrono::hours(1))) ++taken;
  // An hour would refill far more than a burst if the budget were not capped.
  EXPECT_EQ(taken, static_cast<int>(ConsoleBudget::kBurst));
}

TEST_F(MessageHandlerTest, PayloadAndHeaderOptionsReachTheCommand) {
  Invoke seen;
  bridge.plugin_handler = [&](Invoke& invoke) {
    // Copied before answering, so that the body and headers can be examined after Post has
    // returned.
    seen = invoke;
    invoke.responder.Resolve(nullptr);
    return true;
  };
  Post(Envelope("plugin:test|echo", {{"headers", {{"Bridge-Channel-Id", "4"}}}, {"customProtocolIpcBlocked", true}}));
  EXPECT_EQ(std::get<nlohmann::json>(seen.body), nlohmann::json({{"a", 1}}));
  // Sent as "Bridge-Channel-Id" and found in lower case: header names are looked up without regard
  // to case.
  EXPECT_EQ(seen.headers.Get("bridge-channel-id"), "4");
  EXPECT_THAT(scripts(), ElementsAre("window.__BRIDGE_INTERNALS__.runCallback(11, null)"));
}

TEST_F(MessageHandlerTest, LargeStructuredRepliesGoThroughAResponseChannel) {
  // The padding is whitespace inside the array, so the limit applies to the text as the command
  // wrote it, not to a compacted form.
  const std::string small = "[" + std::string(8188, ' ') + "1]";  // 8191 bytes
  const std::string large = "[" + std::string(8189, ' ') + "1]";  // 8192 bytes
  // 20002 bytes, well over the limit, yet expected inline: a JSON string is pasted whole, while an
  // array of 8192 bytes goes through the channel.
  const std::string long_string = "\"" + std::string(20000, 'x') + "\"";
  struct Case {
    InvokeResponse response;
    nlohmann::json options;
    std::string script;
  };
  // The id is 0 because just one case below parks its reply. The queue is shared by all the cases,
  // so a second parked reply would get id 1.
  const std::string fetch0 =
      "window.__BRIDGE_INTERNALS__.invoke('plugin:__BRIDGE_CHANNEL__|fetch', null, { headers: { "
      "'Bridge-Channel-Id': '0' } }).then((response) => window.__BRIDGE_INTERNALS__.runCallback(11, "
      "response)).catch(console.error)";
  // When the page reports the custom protocol as blocked it cannot fetch a parked body, so the
  // large array is pasted despite its size and raw bytes come as a plain array instead of a
  // buffer. A reply that is not one JSON value goes to the error callback.
  const Case cases[] = {
      {InvokeResponse::OkJson(small), nullptr, "window.__BRIDGE_INTERNALS__.runCallback(11, " + small + ")"},
      {InvokeResponse::OkJson(large), nullptr, fetch0},
      {InvokeResponse::OkJson(large),
       {{"customProtocolIpcBlocked", true}},
       "window.__BRIDGE_INTERNALS__.runCallback(11, " + large + ")"},
      {InvokeResponse::OkJson(long_string), nullptr,
       "window.__BRIDGE_INTERNALS__.runCallback(11, " + long_string + ")"},
      {InvokeResponse::OkRaw(std::string("\x00\xFF", 2)), nullptr,
       "window.__BRIDGE_INTERNALS__.runCallback(11, new Uint8Array([0,255]).buffer)"},
      {InvokeResponse::OkRaw(std::string("\x00\xFF", 2)),
       {{"customProtocolIpcBlocked", true}},
       "window.__BRIDGE_INTERNALS__.runCallback(11, [0,255])"},
      {InvokeResponse::OkJson("{\"a\":1} x"), nullptr,
       "window.__BRIDGE_INTERNALS__.runCallback(22, \"the command's reply is not valid JSON\")"},
  };
  for (const Case& c : cases) {
    bridge.webviews.scripts.clear();
    AnswerWith(c.response);
    Post(Envelope("plugin:test|echo", c.options));
    ASSERT_EQ(scripts().size(), 1u);
    // Compared with == so that a failure prints 200 characters of each script and not many
    // kilobytes.
    EXPECT_TRUE(scripts()[0] == c.script) << scripts()[0].substr(0, 200) << "\nexpected\n" << c.script.substr(0, 200);
  }
}

TEST_F(MessageHandlerTest, AParkedReplyIsFetchedOnceWithItsChannelIdByItsOwnWebview) {
  // Registered so that its fetch gets as far as the queue; a message from an unknown web view
  // would be dropped without a reply.
  bridge.webviews.views["other"] = WebviewInfo{"other", "other-window"};
  // 1024 raw bytes are enough for the reply to be parked.
  const std::string bytes(1024, '\x07');
  AnswerWith(InvokeResponse::OkRaw(bytes));
  Post(Envelope("plugin:test|echo"));
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_THAT(scripts()[0], HasSubstr("'Bridge-Channel-Id': '0'"));

  // The page's fetch arrives as a channel-data fetch; its reply is never parked again.
  nlohmann::json fetch = Envelope("plugin:__BRIDGE_CHANNEL__|fetch", {{"headers", {{"Bridge-Channel-Id", "+0"}}}});
  fetch["payload"] = nullptr;
  bridge.answer = std::nullopt;  // the fetch is never checked
  // The order matters: the wrong web view tries first and must not use up the body, then the owner
  // takes it, and the owner's second try finds nothing.
  Post(fetch.dump(), "other");
  Post(fetch);
  Post(fetch);
  fetch["options"]["headers"] = nlohmann::json::object();
  Post(fetch);
  ASSERT_EQ(scripts().size(), 5u);
  EXPECT_EQ(scripts()[1], "window.__BRIDGE_INTERNALS__.runCallback(22, \"data not found\")")
      << "another web view cannot take it";
  // The same 1024 bytes that were parked before now come inline. Parking the reply to a fetch
  // would only send the page off to fetch again.
  EXPECT_EQ(scripts()[2], "window.__BRIDGE_INTERNALS__.runCallback(11, " + BytesAsJsonArray(bytes) + ")");
  EXPECT_EQ(scripts()[3], "window.__BRIDGE_INTERNALS__.runCallback(22, \"data not found\")");
  EXPECT_EQ(scripts()[4], "window.__BRIDGE_INTERNALS__.runCallback(22, \"missing channel id header\")");
}

TEST(ChannelDataQueueTest, IdsCountFromZeroAcrossWebviewsAndOnlyTheOwnerTakesABodyOnce) {
  ChannelDataQueue queue;
  EXPECT_EQ(queue.Park("main", {true, "[1]"}), 0u);
  EXPECT_EQ(queue.Park("other", {false, "ab"}), 1u);
  EXPECT_FALSE(queue.Take("main", 1)) << "data parked for another web view is not found";
  auto second = queue.Take("other", 1);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->is_json);
  EXPECT_EQ(second->data, "ab");
  EXPECT_FALSE(queue.Take("other", 1));
  // Id 2, although the body with id 1 has been taken: ids are not handed out again.
  EXPECT_EQ(queue.Park("main", {true, "{}"}), 2u);
}

TEST(ChannelDataQueueTest, DropForForgetsOneWebviewsBodiesOnly) {
  ChannelDataQueue queue;
  const std::uint32_t mine = queue.Park("main", {true, "[1]"});
  const std::uint32_t also_mine = queue.Park("main", {false, "ab"});
  const std::uint32_t theirs = queue.Park("other", {true, "[2]"});
  queue.DropFor("main");
  EXPECT_FALSE(queue.Take("main", mine));
  EXPECT_FALSE(queue.Take("main", also_mine));
  EXPECT_TRUE(queue.Take("other", theirs));
  // Were the counter to restart, a late fetch for a dropped body could receive a newer one.
  EXPECT_EQ(queue.Park("main", {true, "[3]"}), 3u) << "ids keep counting";
}

}  // namespace
}  // namespace orvane::bridge
