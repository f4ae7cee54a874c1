// Physical values from logical ones, and the size and position arguments.
#include <gtest/gtest.h>

#include <limits>

#include "families/window/window_values.h"

namespace orvane::families {
namespace {

using nlohmann::json;

// Scaling comes first, then rounding, then clamping: -10.25 times 2 is -20.5 and becomes -21, and
// 3.3 times 2 is 6.6 and becomes 7. Values beyond 32 bits stop at the nearest limit, infinity
// included, and NaN becomes 0.
TEST(WindowValuesTest, PhysicalIsLogicalTimesScaleRoundedAndHeldInRange) {
  struct Case {
    double x, y, scale;
    families::PhysicalPosition position;
  } positions[] = {
      {1280, 800, 1.5, {1920, 1200}},
      {-10.25, 3.3, 2, {-21, 7}},
      {0.5, -0.5, 1, {1, -1}},  // halves round away from zero
      {1e12, -1e12, 1, {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}},
      {std::numeric_limits<double>::quiet_NaN(),
       std::numeric_limits<double>::infinity(),
       1,
       {0, std::numeric_limits<std::int32_t>::max()}},
  };
  for (const Case& c : positions) EXPECT_EQ(families::ToPhysicalPosition(c.x, c.y, c.scale), c.position) << c.x;
  EXPECT_EQ(families::ToPhysicalSize(1280, 800, 1.25), (families::PhysicalSize{1600, 1000}));
  // Sizes are unsigned, so a negative width is held at 0, and 1e11 stops at the 32-bit maximum.
  EXPECT_EQ(families::ToPhysicalSize(-5, 1e11, 1),
            (families::PhysicalSize{0, std::numeric_limits<std::uint32_t>::max()}));
}

TEST(WindowValuesTest, SizeAndPositionArgumentsBecomeLogical) {
  // Physical input is divided by the scale: 1920 / 1.5 is 1280 and 1200 / 1.5 is 800. Logical
  // input below ignores the same scale.
  auto physical = families::ReadSizeArgument(json{{"Physical", {{"width", 1920}, {"height", 1200}}}}, 1.5);
  ASSERT_TRUE(physical.ok()) << physical.message();
  EXPECT_DOUBLE_EQ(physical->width, 1280);
  EXPECT_DOUBLE_EQ(physical->height, 800);
  auto logical = families::ReadSizeArgument(json{{"Logical", {{"width", 10.5}, {"height", 0}}}}, 1.5);
  ASSERT_TRUE(logical.ok());
  EXPECT_DOUBLE_EQ(logical->width, 10.5);
  auto position = families::ReadPositionArgument(json{{"Physical", {{"x", -300}, {"y", 8}}}}, 2);
  ASSERT_TRUE(position.ok());
  EXPECT_DOUBLE_EQ(position->x, -150);
  EXPECT_DOUBLE_EQ(position->y, 4);
  // A scale the engine could not tell reads as 1.
  auto unscaled = families::ReadPositionArgument(json{{"Physical", {{"x", 5}, {"y", 6}}}}, 0);
  // Dividing by a scale of 0 would give infinity; here x stays 5.
  ASSERT_TRUE(unscaled.ok());
  EXPECT_DOUBLE_EQ(unscaled->x, 5);
}

TEST(WindowValuesTest, ArgumentsOfTheWrongShapeSayWhy) {
  // The size flag picks which of the two readers gets the value. 1e308 * 10 overflows a double to
  // infinity, which is refused. Physical fields take JSON integers alone, so 1.0 fails although it
  // is whole, and -2147483649 is one below the smallest 32-bit integer.
  struct Case {
    json value;
    bool size;
    std::string text;
  } cases[] = {
      {json("big"), true, "invalid type: string \"big\", expected enum Size"},
      {json::object(), true, "invalid value: map with 0 entries, expected enum Size with one variant"},
      {json{{"Logical", 5}}, true, "invalid type: integer `5`, expected struct LogicalSize"},
      {json{{"Logical", {{"width", 1}, {"height", 1e308 * 10}}}}, true,
       "invalid value: floating point `inf`, expected a finite non-negative number"},
      {json{{"Logical", {{"width", 1}, {"height", nullptr}}}}, true, "invalid type: null, expected f64"},
      {json{{"Physical", {{"x", 1}}}}, false, "missing field `y`"},
      {json{{"Physical", {{"x", 1}, {"y", 1.0}}}}, false, "invalid type: floating point `1.0`, expected i32"},
      {json{{"Physical", {{"x", -2147483649LL}, {"y", 0}}}}, false,
       "invalid value: integer `-2147483649`, expected i32"},
      {json{{"Logical", {{"x", 1}, {"y", "2"}}}}, false, "invalid type: string \"2\", expected f64"},
      {json{{"Logical", {{"x", std::numeric_limits<double>::infinity()}, {"y", 0}}}}, false,
       "invalid value: floating point `inf`, expected a finite number"},
  };
  for (const Case& c : cases) {
    auto read = c.size ? families::ReadSizeArgument(c.value, 1) : families::ReadPositionArgument(c.value, 1);
    ASSERT_FALSE(read.ok()) << c.value;
    EXPECT_EQ(read.message(), c.text) << c.value;
  }
}

TEST(WindowValuesTest, MonitorJsonHasTheRecordsShape) {
  // Each rectangle is x, y, width, height. The second is the work area, 30 pixels shorter than the
  // screen, so mixing up the two would show in the JSON.
  families::Monitor m = families::ToMonitor(engine::MonitorFacts{"screen", {0, 0, 1920, 1080}, {0, 0, 1920, 1050}, 1});
  EXPECT_EQ(families::ToJson(m), json::parse(R"({"name": "screen", "size": {"width": 1920, "height": 1080},
      "position": {"x": 0, "y": 0}, "workArea": {"position": {"x": 0, "y": 0},
      "size": {"width": 1920, "height": 1050}}, "scaleFactor": 1.0})"));
  // No monitor is written as null, not as an empty object.
  EXPECT_EQ(families::ToJson(std::optional<families::Monitor>()), json(nullptr));
}

}  // namespace
}  // namespace orvane::families
