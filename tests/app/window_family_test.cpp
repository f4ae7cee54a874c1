// The window family against the recording engine: label resolution, physical
// replies, monitors, the maximize toggle, and argument decoding of bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "tests/testing/app/window_fixture.h"

namespace orvane::app {
namespace {

using orvane::testing::Answer;
using orvane::testing::Call;
using orvane::testing::WindowFixture;
using nlohmann::json;
using ::testing::Contains;
using ::testing::Not;

// Adds the window fixture to the test base. `facts()` gives the main window's state inside the
// recording engine, which tests change directly to set up what the commands read.
class WindowFamilyTest : public ::testing::Test, public WindowFixture {};

// A missing label and a null label both mean the caller's window. An empty string does not: it is
// looked up as a name and found nowhere. The comparison is case-sensitive, so `Main` is not
// `main`.
TEST_F(WindowFamilyTest, LabelNamesTheWindowOrDefaultsToTheCallersWindow) {
  struct Case {
    json args;
    bool ok;
    std::string data;
  } cases[] = {
      {json::object(), true, "\"Orvane\""},         {{{"label", "main"}}, true, "\"Orvane\""},
      {{{"label", nullptr}}, true, "\"Orvane\""},   {{{"label", "other"}}, false, "window not found"},
      {{{"label", ""}}, false, "window not found"}, {{{"label", "Main"}}, false, "window not found"},
  };
  for (const Case& c : cases) {
    Answer a = Window("title", c.args);
    EXPECT_TRUE(a.handled && a.answered);
    EXPECT_EQ(a.ok, c.ok) << c.args;
    EXPECT_EQ(a.data, c.data) << c.args;
  }
}

TEST_F(WindowFamilyTest, AWindowThatIsGoneIsNotFound) {
  // Removes the window from the engine while the caller still belongs to it. Even
  // `get_all_windows` then answers with the error, unlike `get_all_webviews`, which gives an empty
  // array when no web view is left.
  engine.window_facts.erase(main_window);
  for (const char* command : {"title", "inner_size", "internal_toggle_maximize", "get_all_windows"}) {
    Answer a = Window(command);
    EXPECT_FALSE(a.ok) << command;
    EXPECT_EQ(a.data, "window not found") << command;
  }
}

TEST_F(WindowFamilyTest, SizesAndPositionsArePhysical) {
  // The configured 1280 x 800 logical client area on a 150 % display.
  facts().scale_factor = 1.5;
  // Halves round away from zero: x is -101 * 1.5 = -151.5 and becomes -152, y is 81 * 1.5 = 121.5
  // and becomes 122. Truncating, or rounding halves upwards, would give -151 for x.
  facts().inner = engine::LogicalRect{-101, 81, 1280, 800};
  // The outer frame scales to whole numbers: -102 * 1.5 = -153, 50 * 1.5 = 75, 1282 * 1.5 = 1923
  // and 832 * 1.5 = 1248.
  facts().outer = engine::LogicalRect{-102, 50, 1282, 832};
  EXPECT_EQ(Window("scale_factor").value(), json(1.5));
  EXPECT_EQ(Window("inner_size").value(), json({{"width", 1920}, {"height", 1200}}));
  EXPECT_EQ(Window("outer_size").value(), json({{"width", 1923}, {"height", 1248}}));
  EXPECT_EQ(Window("inner_position").value(), json({{"x", -152}, {"y", 122}}));
  EXPECT_EQ(Window("outer_position").value(), json({{"x", -153}, {"y", 75}}));
  // The web view fills the client area.
  EXPECT_EQ(Webview("webview_size").value(), Window("inner_size").value());
  // The web view's position is relative to the client area, so it stays at 0, 0 although the
  // client area itself starts at -152, 122 on the screen.
  EXPECT_EQ(Webview("webview_position").value(), json({{"x", 0}, {"y", 0}}));
}

TEST_F(WindowFamilyTest, StateQueriesReadTheWindow) {
  // These four facts feed the first four cases. The other eight read the state the fixture starts
  // with, which also shows that a change to one fact does not leak into another query.
  facts().maximized = true;
  facts().focused = true;
  facts().resizable = false;
  facts().enabled = false;
  struct Case {
    const char* command;
    json expected;
  } cases[] = {
      {"is_maximized", true},  {"is_focused", true},     {"is_resizable", false},  {"is_enabled", false},
      {"is_minimized", false}, {"is_fullscreen", false}, {"is_decorated", true},   {"is_visible", true},
      {"is_closable", true},   {"is_maximizable", true}, {"is_minimizable", true}, {"is_always_on_top", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Window(c.command).value(), c.expected) << c.command;
}

// The order of choice is the window's own theme, then the system's, then `light` when neither is
// known.
TEST_F(WindowFamilyTest, ThemeIsTheWindowsOwnElseTheSystems) {
  facts().theme.reset();
  engine.system_theme = config::Theme::kDark;
  EXPECT_EQ(Window("theme").value(), "dark");
  engine.system_theme.reset();
  EXPECT_EQ(Window("theme").value(), "light");
  // The system theme is still unset here, so `dark` can only come from the window.
  facts().theme = config::Theme::kDark;
  EXPECT_EQ(Window("theme").value(), "dark");
}

TEST_F(WindowFamilyTest, ToggleMaximizeTwiceRestoresAndLeavesAFixedSizeWindowAlone) {
  // The toggle depends on the current state, so the two calls below prove something only if the
  // window starts out not maximized.
  ASSERT_FALSE(facts().maximized);
  EXPECT_EQ(Window("internal_toggle_maximize").data, "null");
  EXPECT_TRUE(facts().maximized);
  EXPECT_EQ(Window("internal_toggle_maximize").data, "null");
  EXPECT_FALSE(facts().maximized);

  // A window that cannot be resized still gets a successful `null` reply, but no action is sent to
  // the engine.
  facts().resizable = false;
  // Removes the records of the two toggles above, which the search for `RunWindowAction` would
  // otherwise go through as well.
  engine.calls.clear();
  EXPECT_EQ(Window("internal_toggle_maximize").data, "null");
  EXPECT_FALSE(facts().maximized);
  EXPECT_THAT(engine.calls, Not(Contains(::testing::HasSubstr("RunWindowAction"))));
}

TEST_F(WindowFamilyTest, GetAllWindowsListsTheLiveWindows) {
  EXPECT_EQ(Window("get_all_windows").value(), json({"main"}));
}

TEST_F(WindowFamilyTest, MonitorsArePhysicalAndAPointOutsideEveryDisplayHasNone) {
  // Two displays side by side: the left one at scale 1 with negative x, the right one without a
  // name and at scale 2. Rectangles are given in logical pixels, first the whole display, then its
  // work area.
  engine::MonitorFacts left{"DP-1", {-1280, 0, 1280, 1024}, {-1280, 0, 1280, 994}, 1};
  engine::MonitorFacts right{std::nullopt, {0, 0, 1280, 720}, {0, 32, 1280, 688}, 2};
  engine.monitors = {left, right};
  // Both values are indexes into `monitors`: the primary display is the right one, while the
  // window is on the left one.
  engine.primary_monitor = 1;
  engine.window_monitor = 0;

  // The right display doubled: 1280 x 720 becomes 2560 x 1440, and the work area 0, 32, 1280 x 688
  // becomes 0, 64, 2560 x 1376. The missing name is sent as null.
  json right_json = {{"name", nullptr},
                     {"size", {{"width", 2560}, {"height", 1440}}},
                     {"position", {{"x", 0}, {"y", 0}}},
                     {"workArea", {{"position", {{"x", 0}, {"y", 64}}}, {"size", {{"width", 2560}, {"height", 1376}}}}},
                     {"scaleFactor", 2.0}};
  EXPECT_EQ(Window("primary_monitor").value(), right_json);
  EXPECT_EQ(Window("current_monitor").value()["name"], "DP-1");
  json all = Window("available_monitors").value();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["position"], json({{"x", -1280}, {"y", 0}}));
  EXPECT_EQ(all[1], right_json);

  // Points are physical, and the right and bottom edges lie outside a display: x = 2559.5 is still
  // on the right one, 2560 is not; y = 1023 is on the left one, 1024 is not. The values near 1e308
  // must be answered like any other point outside.
  struct Case {
    double x, y;
    json name;  // the monitor found, or "none"
  } cases[] = {
      {-1, 0, "DP-1"},    {-1280, 1023, "DP-1"}, {0, 0, nullptr},    {2559.5, 1439, nullptr}, {2560, 0, "none"},
      {-1281, 5, "none"}, {0, 1440, "none"},     {-5, 1024, "none"}, {1e308, 1e308, "none"},  {-1e308, 0, "none"},
  };
  for (const Case& c : cases) {
    Answer a = Window("monitor_from_point", {{"x", c.x}, {"y", c.y}});
    ASSERT_TRUE(a.ok) << a.data;
    // A null `name` in a case means that the display without a name was found, whereas `none`
    // means that the whole reply is null. The marker keeps the two apart.
    if (c.name == "none") {
      EXPECT_EQ(a.data, "null") << c.x << "," << c.y;
    } else {
      EXPECT_EQ(a.value()["name"], c.name) << c.x << "," << c.y;
    }
  }
  // The primary index is still 1 but now points past the empty list; the reply has to be null.
  engine.monitors.clear();
  EXPECT_EQ(Window("primary_monitor").data, "null");
  EXPECT_EQ(Window("available_monitors").data, "[]");
}

TEST_F(WindowFamilyTest, CursorPositionIsPhysical) {
  // The pointer is given in logical pixels with its scale: 10.5 * 2 = 21 and -3 * 2 = -6.
  engine.pointer = engine::PointerFacts{10.5, -3, 2};
  EXPECT_EQ(Window("cursor_position").value(), json({{"x", 21.0}, {"y", -6.0}}));
}

TEST_F(WindowFamilyTest, BadArgumentsGetTheirTextAndChangeNothing) {
  // The body is passed as it is, not only as a JSON object, because an array and raw bytes are
  // among the inputs to be refused. One case pairs the unknown label `other` with a bad `x` and
  // expects the error about `x`, so arguments are decoded before the window is looked up. The
  // integer cases sit just past the limits: 4294967296 is one more than u32 holds, 2147483648 one
  // more than i32 holds.
  struct Case {
    std::string command;
    bridge::InvokeBody body;
    std::string text;
  } cases[] = {
      {"title", json{{"label", 5}},
       "invalid args `label` for command `title`: invalid type: integer `5`, expected a string"},
      {"title", json{{"label", json::array()}},
       "invalid args `label` for command `title`: invalid type: sequence, expected a string"},
      {"title", json::array(),
       "invalid args `label` for command `title`: expected a JSON object of arguments, found array"},
      {"title", bridge::RawBytes{"xy"},
       "invalid args `label` for command `title`: expected a JSON object of arguments, found raw bytes"},
      {"monitor_from_point", json{{"y", 1}},
       "invalid args `x` for command `monitor_from_point`: missing required key x"},
      {"monitor_from_point", json{{"x", 1}},
       "invalid args `y` for command `monitor_from_point`: missing required key y"},
      // JSON.stringify turns NaN and infinities into null.
      {"monitor_from_point", json{{"x", nullptr}, {"y", 1}},
       "invalid args `x` for command `monitor_from_point`: invalid type: null, expected f64"},
      {"monitor_from_point", json{{"x", "1"}, {"y", 1}},
       "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", expected f64"},
      {"monitor_from_point", json{{"label", "other"}, {"x", true}, {"y", 1}},
       "invalid args `x` for command `monitor_from_point`: invalid type: boolean `true`, expected f64"},
      {"set_title", json::object(), "invalid args `value` for command `set_title`: missing required key value"},
      {"set_resizable", json{{"value", 1}},
       "invalid args `value` for command `set_resizable`: invalid type: integer `1`, expected a boolean"},
      {"set_size", json{{"value", {{"Inches", {{"width", 1}, {"height", 1}}}}}},
       "invalid args `value` for command `set_size`: unknown variant `Inches`, expected `Physical` or `Logical`"},
      {"set_size", json{{"value", {{"Physical", {{"width", 4294967296LL}, {"height", 1}}}}}},
       "invalid args `value` for command `set_size`: invalid value: integer `4294967296`, expected u32"},
      {"set_size", json{{"value", {{"Physical", {{"width", -1}, {"height", 1}}}}}},
       "invalid args `value` for command `set_size`: invalid value: integer `-1`, expected u32"},
      {"set_size", json{{"value", {{"Physical", {{"width", 1.5}, {"height", 1}}}}}},
       "invalid args `value` for command `set_size`: invalid type: floating point `1.5`, expected u32"},
      {"set_size", json{{"value", {{"Logical", {{"width", 1}}}}}},
       "invalid args `value` for command `set_size`: missing field `height`"},
      {"set_size", json{{"value", {{"Logical", {{"width", -1}, {"height", 1}}}}}},
       "invalid args `value` for command `set_size`: invalid value: floating point `-1.0`, expected a finite "
       "non-negative number"},
      {"set_size", json{{"value", nullptr}},
       "invalid args `value` for command `set_size`: invalid type: null, expected enum Size"},
      {"set_position", json{{"value", {{"Physical", {{"x", 2147483648LL}, {"y", 0}}}}}},
       "invalid args `value` for command `set_position`: invalid value: integer `2147483648`, expected i32"},
      {"set_position", json{{"value", {{"Logical", {{"x", 1}, {"y", 2}}}, {"Physical", {{"x", 1}, {"y", 2}}}}}},
       "invalid args `value` for command `set_position`: invalid value: map with 2 entries, expected enum Position "
       "with one variant"},
      {"set_theme", json{{"value", "blue"}},
       "invalid args `value` for command `set_theme`: unknown variant `blue`, expected `light` or `dark`"},
      {"request_user_attention", json{{"value", {{"type", "Loud"}}}},
       "invalid args `value` for command `request_user_attention`: unknown variant `Loud`, expected `Critical` or "
       "`Informational`"},
      {"set_cursor_icon", json{{"value", "pointer"}},
       "invalid args `value` for command `set_cursor_icon`: unknown variant `pointer`, expected one of `default`, "
       "`crosshair`, `hand`, `arrow`, `move`, `text`, `wait`, `help`, `progress`, `notAllowed`, `contextMenu`, `cell`, "
       "`verticalText`, `alias`, `copy`, `noDrop`, `grab`, `grabbing`, `allScroll`, `zoomIn`, `zoomOut`, `eResize`, "
       "`nResize`, `neResize`, `nwResize`, `sResize`, `seResize`, `swResize`, `wResize`, `ewResize`, `nsResize`, "
       "`neswResize`, `nwseResize`, `colResize`, `rowResize`"},
      {"set_badge_count", json{{"value", 1.5}},
       "invalid args `value` for command `set_badge_count`: invalid type: floating point `1.5`, expected i64"},
      {"set_background_color", json{{"color", "#12"}},
       "invalid args `color` for command `set_background_color`: invalid value: string \"#12\", expected a color"},
      {"set_size_constraints", json{{"value", {{"minWidth", {{"Logical", "a"}}}}}},
       "invalid args `value` for command `set_size_constraints`: invalid type: string \"a\", expected f64"},
      {"create", json{{"options", {{"title", "x"}}}},
       "invalid args `options` for command `create`: missing field `label`"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a call recorded by one case is not blamed on the next.
    engine.calls.clear();
    Answer a = Call(window_family, c.command, c.body);
    EXPECT_TRUE(a.handled && a.answered) << c.command;
    EXPECT_FALSE(a.ok) << c.command;
    EXPECT_EQ(a.data, c.text) << c.command;
    // No recorded call at all means that a refused command had no partial effect on the window.
    EXPECT_TRUE(engine.calls.empty()) << c.command << ": " << ::testing::PrintToString(engine.calls);
  }
}

TEST_F(WindowFamilyTest, SettersActOnTheEngineInLogicalPixels) {
  // A scale of 2 makes the two units distinguishable: the physical size 800 x 600 must arrive as
  // 400 x 300, while the logical position -10.5, 20 must arrive unchanged.
  facts().scale_factor = 2;
  engine.calls.clear();
  EXPECT_TRUE(Window("set_title", {{"value", "Renamed"}}).ok);
  EXPECT_EQ(Window("title").value(), "Renamed");
  EXPECT_TRUE(Window("set_size", {{"value", {{"Physical", {{"width", 800}, {"height", 600}}}}}}).ok);
  // Null removes a setting: the minimum size is recorded as `none`, and the null theme below as
  // `ClearWindowTheme`.
  EXPECT_TRUE(Window("set_min_size", {{"value", nullptr}}).ok);
  EXPECT_TRUE(Window("set_position", {{"value", {{"Logical", {{"x", -10.5}, {"y", 20}}}}}}).ok);
  EXPECT_TRUE(Window("set_resizable", {{"value", false}}).ok);
  EXPECT_TRUE(Window("request_user_attention", {{"value", {{"type", "Critical"}}}}).ok);
  EXPECT_TRUE(Window("set_theme", {{"value", nullptr}}).ok);
  // Matches the complete list in order, one record per setter. The title query in between leaves
  // no record, so reads must stay out of `calls`.
  EXPECT_THAT(engine.calls, ::testing::ElementsAre(
                                "SetWindowTitle Renamed", "SetWindowGeometry Size 400.000000x300.000000",
                                "SetWindowGeometry MinSize none", "SetWindowGeometry Position -10.500000,20.000000",
                                "SetWindowFlag Resizable=off", "SetWindowFlag Urgent=on", "ClearWindowTheme"));
}

TEST_F(WindowFamilyTest, UnknownCommandsAreLeftToTheRouter) {
  // Names are matched whole: `set_title_bar` begins with the real command `set_title` and is still
  // not taken. An unhandled answer is different from an error, as it leaves the command open for
  // others.
  EXPECT_FALSE(Window("set_title_bar").handled);
  EXPECT_FALSE(Window("").handled);
}

}  // namespace
}  // namespace orvane::app
