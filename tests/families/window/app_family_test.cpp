// The app family: identity replies, the bundle kind from the marker, and the
// listener records.
#include <gtest/gtest.h>

#include "config/bundle_type.h"
#include "families/image/image.h"
#include "families/window/app_family.h"
#include "tests/testing/bridge/family_call.h"

namespace orvane::families {
namespace {

using orvane::testing::Answer;
using orvane::testing::Call;
using nlohmann::json;

// App builds a new module from parts on every call, so a test can change a field between two calls
// and see the effect. Listener records persist across those calls because the module shares the
// listeners object with the fixture.
struct AppFamilyTest : ::testing::Test {
  AppFamilyTest() {
    parts.name = "Orvane";
    parts.version = "1.3.0";
    parts.identifier = "test.orvane.desktop";
    parts.bundle_type = config::CurrentBundleType();
    parts.listeners = listeners;
    parts.resources = std::make_shared<host::ResourceTables>();
  }
  Answer App(const std::string& command, json args = json::object()) {
    return Call(families::AppFamily(parts), command, std::move(args));
  }
  std::shared_ptr<families::AppListeners> listeners = std::make_shared<families::AppListeners>();
  families::AppFamilyParts parts;
};

TEST_F(AppFamilyTest, IdentityReplies) {
  EXPECT_EQ(App("version").value(), "1.3.0");
  EXPECT_EQ(App("name").value(), "Orvane");
  EXPECT_EQ(App("bridge_version").value(), "2.10.3");
  EXPECT_EQ(App("identifier").value(), "test.orvane.desktop");
  // The program carries the NSIS marker.
  EXPECT_EQ(App("bundle_type").value(), "nsis");
  // An unrecognised marker ending gives a null reply, compared here as raw text, while the APP
  // ending maps to "appimage".
  parts.bundle_type = config::BundleTypeFromMarker("ORVANE_BUNDLE_KIND_MARK_XYZ");
  EXPECT_EQ(App("bundle_type").data, "null");
  parts.bundle_type = config::BundleTypeFromMarker("ORVANE_BUNDLE_KIND_MARK_APP");
  EXPECT_EQ(App("bundle_type").value(), "appimage");
}

TEST_F(AppFamilyTest, ListenersAreKeptUntilRemovedAndNeverSentTo) {
  // The handler arrives as a channel string, but the record keeps the number 77 under the caller's
  // label "main". Removal then takes the bare number, not the string.
  EXPECT_EQ(App("register_listener", {{"event", "back-button"}, {"handler", "__CHANNEL__:77"}}).data, "null");
  EXPECT_TRUE(listeners->Has("main", "back-button", 77));
  EXPECT_EQ(App("remove_listener", {{"event", "back-button"}, {"channelId", 77}}).data, "null");
  EXPECT_EQ(listeners->size(), 0u);
  // Removing what is not there changes nothing.
  EXPECT_EQ(App("remove_listener", {{"event", "back-button"}, {"channelId", 5}}).data, "null");
}

TEST_F(AppFamilyTest, BadListenerArgumentsGetTheirText) {
  // Covers a missing key, a malformed channel, numbers outside the range, a wrong type, an unknown
  // variant and a wrong length. The channel id 4294967296 is one more than an unsigned 32-bit
  // value can hold, and it is refused, not wrapped to 0.
  struct Case {
    std::string command;
    json args;
    std::string text;
  } cases[] = {
      {"register_listener",
       {{"handler", "__CHANNEL__:1"}},
       "invalid args `event` for command `register_listener`: missing required key event"},
      {"register_listener",
       {{"event", "x"}, {"handler", "channel 1"}},
       "invalid args `handler` for command `register_listener`: invalid channel value `channel 1`, expected a string "
       "in the `__CHANNEL__:ID` format"},
      {"register_listener",
       {{"event", "x"}, {"handler", "__CHANNEL__:4294967296"}},
       "invalid args `handler` for command `register_listener`: invalid channel value `__CHANNEL__:4294967296`, "
       "expected a string in the `__CHANNEL__:ID` format"},
      {"remove_listener",
       {{"event", "x"}, {"channelId", -1}},
       "invalid args `channelId` for command `remove_listener`: invalid value: integer `-1`, expected u32"},
      {"remove_listener",
       {{"event", 2}, {"channelId", 1}},
       "invalid args `event` for command `remove_listener`: invalid type: integer `2`, expected a string"},
      {"set_app_theme",
       {{"theme", "sepia"}},
       "invalid args `theme` for command `set_app_theme`: unknown variant `sepia`, expected `light` or `dark`"},
      {"remove_data_store",
       {{"uuid", {1, 2, 3}}},
       "invalid args `uuid` for command `remove_data_store`: invalid length 3, expected an array of 16 bytes"},
  };
  for (const Case& c : cases) {
    Answer a = App(c.command, c.args);
    EXPECT_FALSE(a.ok) << c.command;
    // The text names the argument and the command, so it also proves which check refused the call.
    EXPECT_EQ(a.data, c.text) << c.command;
  }
  // A refused registration must not leave a half-made record behind.
  EXPECT_EQ(listeners->size(), 0u);
}

TEST_F(AppFamilyTest, DefaultWindowIconIsAnImageInTheCallersTable) {
  // Two pixels by one at four bytes each make eight bytes.
  const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  parts.icon = engine::WindowIcon{2, 1, pixels};
  Answer a = App("default_window_icon");
  ASSERT_TRUE(a.ok) << a.data;
  // The reply is a numeric id, not pixel data. It is looked up in the calling webview's table,
  // which the test can reach because parts.resources is a shared pointer.
  EXPECT_TRUE(parts.resources->Webview("main")->Get<families::Image>(a.value().get<std::uint32_t>()).ok());
}

}  // namespace
}  // namespace orvane::families
