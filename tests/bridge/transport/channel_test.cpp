/*
 * Tests the channel that carries a command's messages to a page callback. A channel value from the
 * page is parsed to a callback id, and each send then either pastes the message into a runCallback
 * script or parks the body in a ChannelDataQueue and sends a script that fetches it. Messages take
 * rising indexes, and when the last copy of a channel goes away an end marker carries the next
 * index. For that reason several tests close a scope around the channel before they read the
 * recorded scripts.
 */
#include "bridge/transport/channel.h"

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testing/bridge/bridge_fixture.h"

namespace orvane::bridge {
namespace {

TEST(ChannelValueTest, AcceptsOnlyThePrefixedDecimalId) {
  struct Case {
    nlohmann::json value;
    std::optional<std::uint32_t> id;
  };
  // The id has to fit 32 unsigned bits: 4294967295 is accepted and 4294967296 is not. One leading
  // plus sign is allowed, while a second one, a minus sign, a trailing space or a prefix in
  // another case is refused.
  const Case cases[] = {
      {"__CHANNEL__:7", 7u},
      {"__CHANNEL__:+7", 7u},
      {"__CHANNEL__:4294967295", 4294967295u},
      {"__CHANNEL__:4294967296", std::nullopt},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:-1", std::nullopt},
      {"__CHANNEL__:7 ", std::nullopt},
      {"__CHANNEL__:++7", std::nullopt},
      {"__channel__:7", std::nullopt},
      {"7", std::nullopt},
  };
  for (const Case& c : cases) {
    Result<std::uint32_t> id = ParseChannelValue(c.value);
    if (c.id) {
      ASSERT_TRUE(id.ok()) << c.value;
      EXPECT_EQ(*id, *c.id);
    } else {
      ASSERT_FALSE(id.ok()) << c.value;
      EXPECT_EQ(id.message(), "invalid channel value `" + c.value.get<std::string>() +
                                  "`, expected a string in the `__CHANNEL__:ID` format");
    }
  }
  // A value that is not a string fails with a type error, not with the format error above.
  Result<std::uint32_t> number = ParseChannelValue(7);
  ASSERT_FALSE(number.ok());
  EXPECT_EQ(number.message(), "type must be string, but is number");
}

// Holds the fake web views and the queue by shared pointer, so a test can still read both after
// the channel made from route() has been destroyed.
struct ChannelWorld {
  std::shared_ptr<testing::FakeWebviews> webviews = std::make_shared<testing::FakeWebviews>();
  std::shared_ptr<ChannelDataQueue> queue = std::make_shared<ChannelDataQueue>();
  ChannelRoute route() { return ChannelRoute{webviews, queue}; }
};

TEST(ChannelTest, InlinesBelowTheLimitsParksAtThemAndEndsWithTheCount) {
  ChannelWorld world;
  {
    Channel channel(5, "main", world.route());
    // The two quotes count towards the size: 8189 + 2 = 8191 bytes is the longest JSON text still
    // pasted, and 8190 + 2 = 8192 is parked.
    std::string json_8191 = "\"" + std::string(8189, 'a') + "\"";
    std::string json_8192 = "\"" + std::string(8190, 'a') + "\"";
    ASSERT_TRUE(channel.SendJson(json_8191).ok());
    ASSERT_TRUE(channel.SendJson(json_8192).ok());
    // Raw bytes have a lower limit than JSON: 1023 are pasted as a Uint8Array and 1024 are parked.
    ASSERT_TRUE(channel.SendBytes(std::string(1023, '\x01')).ok());
    ASSERT_TRUE(channel.SendBytes(std::string(1024, '\x01')).ok());
    Channel copy = channel;  // a copy shares the channel: no end marker yet
  }
  const auto& scripts = world.webviews->scripts;
  // Four messages and one end marker, although two channel objects were destroyed.
  ASSERT_EQ(scripts.size(), 5u);
  EXPECT_EQ(scripts[0],
            "window.__BRIDGE_INTERNALS__.runCallback(5, { message: \"" + std::string(8189, 'a') + "\", index: 0 })");
  // The data id and the message index are separate counters. This is the second message, index 1,
  // but the first parked body, id 0.
  EXPECT_EQ(scripts[1],
            "window.__BRIDGE_INTERNALS__.invoke('plugin:__BRIDGE_CHANNEL__|fetch', null, { headers: { "
            "'Bridge-Channel-Id': '0' } }).then((response) => window.__BRIDGE_INTERNALS__.runCallback(5, { "
            "message: response, index: 1 })).catch(console.error)");
  EXPECT_TRUE(scripts[2].starts_with("window.__BRIDGE_INTERNALS__.runCallback(5, { message: new Uint8Array([1,"));
  EXPECT_TRUE(scripts[2].ends_with("]).buffer, index: 2 })"));
  // The second parked body takes data id 1 while its message has index 3.
  EXPECT_NE(scripts[3].find("'Bridge-Channel-Id': '1'"), std::string::npos);
  EXPECT_NE(scripts[3].find("index: 3 }"), std::string::npos);
  EXPECT_EQ(scripts[4], "window.__BRIDGE_INTERNALS__.runCallback(5, { end: true, index: 4 })");

  // Parked bodies take data ids from 0 and are fetched once each, as sent, by
  // the channel's web view only.
  EXPECT_FALSE(world.queue->Take("other", 1).has_value());
  // The refused take above left the body in the queue, so its owner still gets it. The next take
  // finds nothing.
  std::optional<ParkedBody> bytes = world.queue->Take("main", 1);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_FALSE(bytes->is_json);
  EXPECT_EQ(bytes->data.size(), 1024u);
  EXPECT_FALSE(world.queue->Take("main", 1).has_value());
}

// A parked body is fetched in the storage it was sent in: moved, never copied.
TEST(ChannelTest, AParkedBodyKeepsTheSendersStorage) {
  ChannelWorld world;
  Channel channel(5, "main", world.route());
  // 4 MiB is far too long for a string's inline buffer, so the bytes live on the heap and moving
  // the string keeps their address. With a very short string the pointer comparison below would
  // prove nothing.
  std::string bytes(std::size_t{4} << 20, '\x5a');
  const char* sent = bytes.data();
  ASSERT_TRUE(channel.SendBytes(std::move(bytes)).ok());
  std::optional<ParkedBody> parked = world.queue->Take("main", 0);
  ASSERT_TRUE(parked.has_value());
  EXPECT_EQ(parked->data.size(), std::size_t{4} << 20);
  EXPECT_EQ(parked->data.data(), sent);
}

TEST(ChannelTest, TextThatIsNotOneJsonValueIsNeverPasted) {
  ChannelWorld world;
  {
    Channel channel(1, "main", world.route());
    // In turn: a value followed by script text, no value at all, an object cut short, and two
    // values in a row.
    for (const char* text : {"1 }); alert(1); ({", "", "{\"a\": 1", "[1] [2]"}) {
      EXPECT_FALSE(channel.SendJson(text).ok()) << text;
    }
  }
  // Only the end marker went out, counting no message.
  ASSERT_EQ(world.webviews->scripts.size(), 1u);
  EXPECT_EQ(world.webviews->scripts[0], "window.__BRIDGE_INTERNALS__.runCallback(1, { end: true, index: 0 })");
}

TEST(ChannelTest, SendToAGoneWebviewFails) {
  ChannelWorld world;
  Channel channel(1, "gone", world.route());
  Status sent = channel.Send(nlohmann::json{{"a", 1}});
  EXPECT_FALSE(sent.ok());
  // Checked while the channel is still alive, so no end marker is involved yet.
  EXPECT_TRUE(world.webviews->scripts.empty());
}

TEST(ChannelTest, ConcurrentSendersNeverShareAnIndex) {
  ChannelWorld world;
  {
    Channel channel(9, "main", world.route());
    std::vector<std::thread> threads;
    std::mutex mutex;  // the fake directory is not thread-safe; the index is taken before it is reached
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 50; ++i) {
          std::lock_guard lock(mutex);
          ASSERT_TRUE(channel.Send(i).ok());
        }
      });
    }
    // The threads use the channel and the mutex by reference, so they are joined before the scope
    // ends. The last channel object then goes after the last send, which puts the end marker last
    // in the list.
    for (auto& t : threads) t.join();
  }
  std::set<std::string> indexes;
  for (const std::string& s : world.webviews->scripts) {
    auto at = s.find("index: ");
    ASSERT_NE(at, std::string::npos);
    // The end marker also contains "index: ", so its number lands in the set. Two sends with the
    // same index would collapse into one entry and lower the count.
    indexes.insert(s.substr(at));
  }
  EXPECT_EQ(indexes.size(), 201u);  // 200 distinct message indexes and the end marker at 200
  EXPECT_EQ(world.webviews->scripts.back(), "window.__BRIDGE_INTERNALS__.runCallback(9, { end: true, index: 200 })");
}

TEST(ChannelTest, ArgumentOfAnInvokeNamesTheArgumentInItsError) {
  ChannelWorld world;
  Invoke invoke;
  invoke.command = "download";
  invoke.webview.label = "main";
  invoke.body = nlohmann::json{{"onEvent", "__CHANNEL__:x"}};
  // The parser's own message is kept and prefixed with the argument and command names.
  Result<Channel> bad = ChannelArgument(invoke, "onEvent", world.route());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(),
            "invalid args `onEvent` for command `download`: invalid channel value `__CHANNEL__:x`, expected a "
            "string in the `__CHANNEL__:ID` format");
  invoke.body = nlohmann::json{{"onEvent", "__CHANNEL__:12"}};
  Result<Channel> good = ChannelArgument(invoke, "onEvent", world.route());
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good->id(), 12u);
  // The channel is bound to the web view that made the call; the label comes from the invoke, not
  // from an argument.
  EXPECT_EQ(good->webview_label(), "main");
}

}  // namespace
}  // namespace orvane::bridge
