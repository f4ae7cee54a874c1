/*
 * Checks the image type and the functions around it without going through the command layer. An
 * image keeps whatever bytes and size it is given; the match between them is tested only by the
 * separate icon check. The other functions write an image out as JSON and turn a JSON argument,
 * either a resource id or an object with raw pixels, into an image. Every refusal is compared with
 * its full text.
 */
#include "families/image/image.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvane::families {
namespace {

using host::Resource;
using host::ResourceId;
using host::ResourceTable;
using nlohmann::json;

// Stands in the table beside an image to show that an id of the wrong kind is refused.
class OtherResource : public Resource {};

// A 100x7 image would need 2800 bytes; the three given are kept as they are.
TEST(ImageTest, KeepsPixelsAndSizeUnchecked) {
  // Making an image does not compare the byte count with the size.
  families::Image image({1, 2, 3}, 100, 7);
  EXPECT_EQ(image.rgba(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(image.width(), 100u);
  EXPECT_EQ(image.height(), 7u);
  EXPECT_EQ(families::SizeJson(image), json::parse(R"({"width":100,"height":7})"));
}

TEST(ImageTest, RgbaReplyIsAJsonArrayOfNumbers) {
  // The values lie at the edges between one, two and three digits, where number formatting is most
  // likely to slip. The size is 0x0 because the pixel text doesn't depend on it.
  families::Image image({0, 9, 10, 99, 100, 255}, 0, 0);
  EXPECT_EQ(families::RgbaJsonText(image), "[0,9,10,99,100,255]");
  EXPECT_EQ(families::RgbaJsonText(families::Image({}, 0, 0)), "[]");
  std::vector<std::uint8_t> every;
  // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(json::parse(families::RgbaJsonText(families::Image(every, 16, 4))).get<std::vector<std::uint8_t>>(), every);
}

TEST(ImageTest, IconChecks) {
  struct Case {
    std::size_t bytes;
    std::uint32_t width, height;
    std::string error;  // empty: passes
  };
  // The byte count is tested for whole pixels first, then against the size. 35 bytes fail the
  // first test; 32 bytes make 8 pixels, which pass it but don't match 3x3 = 9. An empty 0x0 image
  // passes both.
  const std::vector<Case> cases = {
      {36, 3, 3, ""},
      {0, 0, 0, ""},
      {35, 3, 3,
       "The length of the `rgba` argument (35) isn't divisible by 4, making it impossible to interpret as 32bpp RGBA "
       "pixels."},
      {32, 3, 3,
       "The specified dimensions (3x3) don't match the number of pixels supplied by the `rgba` argument (8). For "
       "those dimensions, the expected pixel count is 9."},
      // width × height overflows 32 bits; the comparison must not.
      {4, 65536, 65536,
       "The specified dimensions (65536x65536) don't match the number of pixels supplied by the `rgba` argument (1). "
       "For those dimensions, the expected pixel count is 4294967296."},
  };
  for (const auto& c : cases) {
    // Only the length of the buffer matters to the check, so zeros will do.
    families::Image image(std::vector<std::uint8_t>(c.bytes, 0), c.width, c.height);
    Status status = families::CheckIconPixels(image);
    if (c.error.empty()) {
      EXPECT_TRUE(status.ok()) << status.message();
    } else {
      ASSERT_FALSE(status.ok()) << c.bytes;
      EXPECT_EQ(status.message(), c.error);
    }
  }
}

TEST(ImageArgumentTest, RawPixelsAndIds) {
  ResourceTable table;
  ResourceId rid = table.Add(std::make_shared<families::Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1));
  ResourceId other = table.Add(std::make_shared<OtherResource>());

  // An id leads to the image already in the table, so its pixels come back unchanged.
  auto by_id = families::ResolveImageArgument(json(rid), table);
  ASSERT_TRUE(by_id.ok()) << by_id.message();
  EXPECT_EQ((*by_id)->rgba(), (std::vector<std::uint8_t>{1, 2, 3, 4}));

  auto raw =
      families::ResolveImageArgument(json::parse(R"({"rgba":[5,6,7,8,9,10,11,12],"width":2,"height":1})"), table);
  ASSERT_TRUE(raw.ok()) << raw.message();
  EXPECT_EQ((*raw)->rgba().size(), 8u);
  EXPECT_EQ((*raw)->width(), 2u);
  EXPECT_EQ((*raw)->height(), 1u);
  // The two objects added above are still the only ones.
  EXPECT_EQ(table.size(), 2u);  // raw pixels are not stored

  // The id exists, but its object is not an image; the answer has the same form as for an absent
  // id.
  auto wrong_kind = families::ResolveImageArgument(json(other), table);
  ASSERT_FALSE(wrong_kind.ok());
  EXPECT_EQ(wrong_kind.message(), "The resource id " + std::to_string(other) + " is invalid.");
}

TEST(ImageArgumentTest, Refusals) {
  ResourceTable table;
  // Shared start of the texts for input that fits none of the accepted shapes; each case adds what
  // was wrong.
  const std::string no_shape =
      "invalid image: expected a file path, an array of bytes, an image resource id, or an object with `rgba`, "
      "`width` and `height`";
  // The shape is settled before the fields are. Any string here counts as a path, even an empty
  // one, and an array counts as raw bytes only if its elements fit a byte, so [] does and [256]
  // doesn't. An object lacking a field gets the general text, while one with all three fields but
  // a bad value gets a text naming that field. 2.0 is refused although it is whole, because it is
  // written as a floating point number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("C:\\icon.png")", "expected RGBA image data, found a file path"},
      {R"("")", "expected RGBA image data, found a file path"},
      {"[137,80,78,71]", "expected RGBA image data, found raw bytes"},
      {"[]", "expected RGBA image data, found raw bytes"},
      {"[256]", no_shape + "; found sequence"},
      {"null", no_shape + "; found null"},
      {"true", no_shape + "; found boolean `true`"},
      {"-1", no_shape + "; invalid value: integer `-1`, expected u32"},
      {"4294967296", no_shape + "; invalid value: integer `4294967296`, expected u32"},
      {"1.5", no_shape + "; invalid type: floating point `1.5`, expected u32"},
      {R"({"width":1,"height":1})", no_shape + "; missing field `rgba`"},
      {R"({"rgba":[1,2,3,4],"height":1})", no_shape + "; missing field `width`"},
      {R"({"rgba":[1,2,300,4],"width":1,"height":1})",
       "invalid image: `rgba`: invalid value: integer `300`, expected u8 at index 2"},
      {R"({"rgba":"abc","width":1,"height":1})",
       "invalid image: `rgba`: invalid type: string \"abc\", expected a sequence"},
      {R"({"rgba":[],"width":-1,"height":1})", "invalid image: `width`: invalid value: integer `-1`, expected u32"},
      {R"({"rgba":[],"width":1,"height":2.0})",
       "invalid image: `height`: invalid type: floating point `2.0`, expected u32"},
  };
  for (const auto& [input, expected] : cases) {
    auto image = families::ResolveImageArgument(json::parse(input), table);
    ASSERT_FALSE(image.ok()) << input;
    EXPECT_EQ(image.message(), expected) << input;
  }
}

TEST(ImageArgumentTest, AbsentIdIsTheBadIdText) {
  ResourceTable table;
  // A well-formed id passes the shape checks, so the failure comes from the empty table.
  auto image = families::ResolveImageArgument(json(12345), table);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.message(), "The resource id 12345 is invalid.");
}

}  // namespace
}  // namespace orvane::families
