// Small parts of the request protocol: command names, media types, numbers,
// header text, argument decoding, the command families' order, and the nesting
// and size limits of page JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/command_name.h"
#include "bridge/command_registry.h"
#include "bridge/request_limits.h"
#include "bridge/transport/message_envelope.h"
#include "bridge/transport/request_headers.h"
#include "bridge/transport/scheme_request.h"
#include "support/json_nesting.h"
#include "support/media_type_syntax.h"

namespace orvane::bridge {
namespace {

using ::testing::ElementsAre;

TEST(CommandNameTest, SplitsPluginAndCommandAtTheFirstBar) {
  struct Case {
    const char* cmd;
    bool is_plugin;
    const char* plugin;
    const char* command;
  };
  const Case cases[] = {
      {"plugin:window|start_dragging", true, "window", "start_dragging"},
      {"plugin:window", true, "window", ""},
      {"plugin:a|b|c", true, "a", "b"},
      {"plugin:|x", true, "", "x"},
      {"hello", false, "", "hello"},
      {"Plugin:window|x", false, "", "Plugin:window|x"},
  };
  for (const Case& c : cases) {
    CommandName name = SplitCommandName(c.cmd);
    EXPECT_EQ(name.is_plugin, c.is_plugin) << c.cmd;
    EXPECT_EQ(name.plugin, c.plugin) << c.cmd;
    EXPECT_EQ(name.command, c.command) << c.cmd;
  }
}

TEST(MediaTypeSyntaxTest, ParsesTypeSubtypeAndParameters) {
  auto media = media_type::ParseMediaType(" Application/JSON ; charset=\"utf-8\";q=1 ");
  ASSERT_TRUE(media);
  EXPECT_EQ(media->essence(), "application/json");
  EXPECT_THAT(media->parameters, ElementsAre(std::pair<std::string, std::string>("charset", "utf-8"),
                                             std::pair<std::string, std::string>("q", "1")));
  for (const char* bad : {"", "json", "/json", "application/", "application/json x", "a/b; c",
                          "a/b; c=", "a/b; c=\"open", "a b/c", "a/b;;c=d"}) {
    EXPECT_FALSE(media_type::ParseMediaType(bad)) << bad;
  }
  EXPECT_TRUE(media_type::ParseMediaType("text/plain;"));
}

TEST(RequestHeadersTest, NumbersTextAndLookup) {
  EXPECT_EQ(ParseU32("+7"), 7u);
  EXPECT_EQ(ParseU32("4294967295"), 4294967295u);
  for (const char* bad : {"", "+", "-1", "4294967296", "1e3", " 1", "++1", "0x1"}) EXPECT_FALSE(ParseU32(bad)) << bad;
  EXPECT_TRUE(IsHeaderText("a\tb ~"));
  EXPECT_FALSE(IsHeaderText("a\nb"));
  EXPECT_FALSE(IsHeaderText("\x7F"));
  EXPECT_FALSE(IsHeaderText("\xC3\xA9"));
  RequestHeaders headers({{"Content-Type", "a"}, {"content-type", "b"}});
  EXPECT_EQ(headers.Get("CONTENT-TYPE"), "a");
  EXPECT_FALSE(headers.Get("Origin"));
}

bridge::CommandModule Family(const std::string& name) {
  bridge::CommandModule p;
  p.name = name;
  return p;
}

TEST(CommandFamiliesTest, KeepTheFixedOrderWithTheChannelFamilyLast) {
  Result<CommandRegistry> made = CommandRegistry::WithOrder({"path", "event", "app", "menu", "__BRIDGE_CHANNEL__"});
  ASSERT_TRUE(made.ok());
  CommandRegistry families = std::move(made).value();
  for (const char* name : {"__BRIDGE_CHANNEL__", "menu", "path", "app", "event"}) {
    ASSERT_TRUE(families.Add(Family(name)).ok()) << name;
  }
  std::vector<std::string> order;
  for (const bridge::CommandModule* p : families.InOrder()) order.push_back(p->name);
  EXPECT_THAT(order, ElementsAre("path", "event", "app", "menu", "__BRIDGE_CHANNEL__"));
  EXPECT_EQ(families.Add(Family("path")).message(), "command module path is already registered");
  EXPECT_EQ(families.Add(Family("tray")).message(), "command module tray has no place in the module order");
  EXPECT_EQ(families.Find("app")->name, "app");
  EXPECT_EQ(families.Find("tray"), nullptr);
  EXPECT_FALSE(CommandRegistry::WithOrder({"path", "event", "path"}).ok());
}

// Bodies and envelopes nested beyond the limit are refused before parsing: a
// page could otherwise exhaust the host's stack with `[[[[...`.
TEST(PageJsonNestingTest, DeepBodiesAndEnvelopesAreRefusedBeforeParsing) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(DecodeSchemeBody(BodyKind::kJson, nested(json_text::kMaxNesting)).ok());
  Result<InvokeBody> deep = DecodeSchemeBody(BodyKind::kJson, nested(json_text::kMaxNesting + 1));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.message(), "recursion limit exceeded");
  EXPECT_FALSE(DecodeSchemeBody(BodyKind::kJson, std::string(1'000'000, '[')).ok());
  // Brackets inside strings do not count, escaped quotes included.
  EXPECT_TRUE(DecodeSchemeBody(BodyKind::kJson, "\"\\\"" + std::string(1000, '[') + "\"").ok());
  // Raw bodies are bytes, never parsed.
  EXPECT_TRUE(DecodeSchemeBody(BodyKind::kRaw, std::string(1000, '[')).ok());

  Result<MessageEnvelope> envelope = ParseMessageEnvelope("{\"payload\":" + std::string(500'000, '['));
  ASSERT_FALSE(envelope.ok());
  EXPECT_EQ(envelope.message(), "recursion limit exceeded");
}

// What a body or an envelope holds is counted before parsing: strings (names
// included) and arrays and objects up to their limits are read, one more is
// refused with the text naming it; values of every kind are counted too, with
// room for the pixels of the largest image.
TEST(PageJsonShapeTest, StringsAndContainersAreCountedBeforeParsing) {
  auto array_of = [](const std::string& item, std::size_t n) {
    std::string text = "[";
    for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + item;
    return text + "]";
  };
  auto object_of = [&array_of](const std::string& member, std::size_t n) {
    std::string text = array_of(member, n);
    text.front() = '{';
    text.back() = '}';
    return text;
  };
  const std::string strings_text = "JSON text holds more than 65536 strings";
  const std::string containers_text = "JSON text holds more than 65536 arrays and objects";
  const std::string values_text = "JSON text holds more than " + std::to_string(kMaxJsonValues) + " values";
  struct Case {
    std::string body;
    std::string error;  // empty: read
  };
  const Case cases[] = {
      {array_of("\"\"", kMaxJsonStrings), ""},
      {array_of("\"\"", kMaxJsonStrings + 1), strings_text},
      {array_of("{}", kMaxJsonContainers - 1), ""},  // the outer array is one
      {array_of("{}", kMaxJsonContainers), containers_text},
      {object_of("\"a\":1", kMaxJsonStrings + 1), strings_text},  // member names are strings
      {"[\"" + std::string(200'000, '{') + "\\\"\"]", ""},                // inside a string, escaped quote too
      {array_of("255", kLargestImageSide * kLargestImageSide * 4), ""},
      {array_of("0", kMaxJsonValues), ""},
      {array_of("0", kMaxJsonValues + 1), values_text},
      {array_of("[0]", kMaxJsonContainers - 1), ""},  // one value inside each array: commas count
  };
  for (const Case& c : cases) {
    Result<InvokeBody> body = DecodeSchemeBody(BodyKind::kJson, c.body);
    EXPECT_EQ(body.ok() ? std::string() : body.message(), c.error) << c.body.substr(0, 40);
    std::string envelope =
        "{\"cmd\":\"x\",\"callback\":1,\"error\":2,\"__BRIDGE_INVOKE_KEY__\":\"k\",\"payload\":" + c.body + "}";
    Result<MessageEnvelope> read = ParseMessageEnvelope(envelope);
    if (c.error.empty()) {
      // The envelope's own names and object take a few of the allowance.
      EXPECT_TRUE(read.ok() || read.message() == strings_text || read.message() == containers_text ||
                  read.message() == values_text)
          << read.message();
    } else {
      EXPECT_EQ(read.ok() ? std::string() : read.message(), c.error) << c.body.substr(0, 40);
    }
  }
}

// A page message longer than the limit is refused before it is parsed; one of
// exactly the limit is read.
TEST(PageMessageSizeTest, MessagesOverTheLimitAreRefusedBeforeParsing) {
  nlohmann::json envelope = {
      {"cmd", "plugin:test|echo"}, {"callback", 1}, {"error", 2}, {"payload", ""}, {"__BRIDGE_INVOKE_KEY__", "k"}};
  const std::size_t frame = envelope.dump().size();
  envelope["payload"] = std::string(kMaxMessageBytes - frame, 'a');
  const std::string at_limit = envelope.dump();
  ASSERT_EQ(at_limit.size(), kMaxMessageBytes);
  Result<MessageEnvelope> read = ParseMessageEnvelope(at_limit);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read->payload.get_ref<const std::string&>().size(), kMaxMessageBytes - frame);

  for (const std::string& over : {at_limit + " ", std::string(kMaxMessageBytes + 1, '[')}) {
    Result<MessageEnvelope> refused = ParseMessageEnvelope(over);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "message is larger than the limit of 16842752 bytes");
  }
}

}  // namespace
}  // namespace orvane::bridge
