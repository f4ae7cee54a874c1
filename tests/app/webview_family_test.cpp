// The webview family against the recording engine: the web views, their
// bounds in physical pixels, label resolution and the engine's errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/testing/app/window_fixture.h"

namespace orvane::app {
namespace {

using orvane::testing::Answer;
using orvane::testing::WindowFixture;
using nlohmann::json;

// Joins the test base with the shared fixture, which supplies the recording `engine` and the
// `Webview` and `Window` calls. Each test gets a new object, so changes made to the engine do not
// reach the next test.
class WebviewFamilyTest : public ::testing::Test, public WindowFixture {};

TEST_F(WebviewFamilyTest, ListsEveryWebviewWithItsWindow) {
  EXPECT_EQ(Webview("get_all_webviews").value(), json::parse(R"([{"windowLabel": "main", "label": "main"}])"));
}

TEST_F(WebviewFamilyTest, BoundsArePhysicalAndRelativeToTheClientArea) {
  engine::ViewId view = engine.views.at(0);
  // Logical bounds with a scale of 1.25: y is 24.4 * 1.25 = 30.5, which rounds to 31, and the size
  // is 1280 * 1.25 = 1600 by 776 * 1.25 = 970.
  engine.view_bounds[view] = {engine::LogicalRect{0, 24.4, 1280, 776}, 1.25};
  EXPECT_EQ(Webview("webview_position").value(), json({{"x", 0}, {"y", 31}}));
  EXPECT_EQ(Webview("webview_size").value(), json({{"width", 1600}, {"height", 970}}));
  EXPECT_EQ(Webview("webview_size", {{"label", "main"}}).value(), json({{"width", 1600}, {"height", 970}}));
}

TEST_F(WebviewFamilyTest, LabelsThatNameNoWebviewAreNotFound) {
  // The label is resolved first for queries and for commands that act alike, even for the devtools
  // toggle, which does nothing once the label is found.
  for (const char* command : {"webview_size", "webview_position", "internal_toggle_devtools", "webview_hide"}) {
    Answer a = Webview(command, {{"label", "other"}});
    EXPECT_FALSE(a.ok) << command;
    EXPECT_EQ(a.data, "webview not found") << command;
  }
  // A web view the page closed is gone for every command naming it.
  engine.views.clear();
  // Without a label the caller's own web view is meant, and its absence is an error too. Listing
  // still succeeds and gives an empty array.
  EXPECT_EQ(Webview("webview_size").data, "webview not found");
  EXPECT_EQ(Webview("get_all_webviews").data, "[]");
}

TEST_F(WebviewFamilyTest, AnEngineErrorReadingBoundsIsPassedOn) {
  // The error stays set for both calls, since size and position are read from the same bounds. The
  // family puts its own prefix before the engine's text.
  engine.bounds_error = "the view has no surface";
  EXPECT_EQ(Webview("webview_size").data, "failed to get webview bounds: the view has no surface");
  EXPECT_EQ(Webview("webview_position").data, "failed to get webview bounds: the view has no surface");
}

TEST_F(WebviewFamilyTest, ToggleDevtoolsChangesNothing) {
  // Drops what was recorded earlier, so the final check sees this command alone. The reply is the
  // JSON text `null`, a success without a value.
  engine.calls.clear();
  Answer a = Webview("internal_toggle_devtools");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.data, "null");
  EXPECT_TRUE(engine.calls.empty()) << ::testing::PrintToString(engine.calls);
}

// Each case must be refused while its arguments are decoded, before the engine is touched. The
// text names the argument, the command and what was found. A zoom of -1 is reported as `-1.0`
// because the value is decoded as a floating-point number first.
TEST_F(WebviewFamilyTest, BadArgumentsGetTheirText) {
  struct Case {
    std::string command;
    json args;
    std::string text;
  } cases[] = {
      {"webview_size",
       {{"label", 1}},
       "invalid args `label` for command `webview_size`: invalid type: integer `1`, expected a string"},
      {"set_webview_zoom",
       {{"value", "2"}},
       "invalid args `value` for command `set_webview_zoom`: invalid type: string \"2\", expected f64"},
      {"set_webview_zoom",
       {{"value", -1}},
       "invalid args `value` for command `set_webview_zoom`: invalid value: -1.0, expected a positive zoom factor"},
      {"set_webview_auto_resize", json::object(),
       "invalid args `value` for command `set_webview_auto_resize`: missing required key value"},
      {"set_webview_background_color",
       {{"color", {1, 2}}},
       "invalid args `color` for command `set_webview_background_color`: invalid length 2, expected 3 or 4 elements"},
      {"set_webview_background_color",
       {{"color", {1, 2, 300}}},
       "invalid args `color` for command `set_webview_background_color`: invalid value: integer `300`, expected u8"},
      {"reparent", {{"label", "main"}}, "invalid args `window` for command `reparent`: missing required key window"},
      {"create_webview",
       {{"options", {{"label", "x"}}}},
       "invalid args `windowLabel` for command `create_webview`: missing required key windowLabel"},
      {"create_webview_window",
       {{"options", 3}},
       "invalid args `options` for command `create_webview_window`: invalid type: integer `3`, expected struct "
       "WebviewConfig"},
  };
  for (const Case& c : cases) {
    engine.calls.clear();
    Answer a = Webview(c.command, c.args);
    // The family has to claim the command and reply at once; a command left unhandled would give
    // no error text to compare.
    EXPECT_TRUE(a.handled && a.answered) << c.command;
    EXPECT_EQ(a.data, c.text) << c.command;
    EXPECT_TRUE(engine.calls.empty()) << c.command;
  }
}

// Closing acts on the web view only: afterwards its label is no longer found, while the window
// still answers with its title.
TEST_F(WebviewFamilyTest, ClosingTheWebviewLeavesTheWindow) {
  EXPECT_EQ(Webview("webview_close").data, "null");
  EXPECT_EQ(Webview("webview_size").data, "webview not found");
  EXPECT_EQ(Window("title").value(), "Orvane");
}

}  // namespace
}  // namespace orvane::app
