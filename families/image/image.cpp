/*
 * Turns the image argument of a command into a shared, read-only image, and writes images back as
 * JSON. ResolveImageArgument tells the accepted shapes apart by JSON type: a number is looked up
 * in the web view's resource table, an object is read by RawPixels, and everything else ends in an
 * error naming what was found. Neither route compares the byte count with the size; that is left
 * to CheckIconPixels, which a caller runs separately.
 */
#include "families/image/image.h"

#include "support/json_fields.h"

namespace orvane::families {
namespace {

constexpr std::string_view kNotRgba = "expected RGBA image data, found ";
constexpr std::string_view kNoShape =
    "invalid image: expected a file path, an array of bytes, an image resource id, or an object with "
    "`rgba`, `width` and `height`";

// An empty array passes, so `[]` is reported as raw bytes. A single item that ReadU8 refuses
// disqualifies the whole array.
bool IsByteArray(const nlohmann::json& value) {
  if (!value.is_array()) return false;
  for (const auto& item : value) {
    if (!json_fields::ReadU8(item).ok()) return false;
  }
  return true;
}

// Raw pixels from an object; the first faulty member is named.
Result<std::shared_ptr<const Image>> RawPixels(const nlohmann::json& object) {
  std::vector<std::uint8_t> rgba;
  std::uint32_t size[2] = {0, 0};
  static constexpr std::string_view kMembers[] = {"rgba", "width", "height"};
  // The fixed order decides which fault is named when several members are bad. Index 0 holds the
  // bytes; 1 and 2 land in size[0] and size[1], width then height.
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string name(kMembers[i]);
    auto it = object.find(name);
    if (it == object.end()) return Error(std::string(kNoShape) + "; " + json_fields::MissingField(name).message);
    if (i == 0) {
      auto bytes = json_fields::ReadBytes(*it);
      if (!bytes.ok()) return Error("invalid image: `rgba`: " + bytes.message());
      rgba = std::move(bytes).value();
    } else {
      auto number = json_fields::ReadU32(*it);
      if (!number.ok()) return Error("invalid image: `" + name + "`: " + number.message());
      size[i - 1] = *number;
    }
  }
  return std::shared_ptr<const Image>(std::make_shared<Image>(std::move(rgba), size[0], size[1]));
}

}  // namespace

Status CheckIconPixels(const Image& image) {
  const std::size_t length = image.rgba().size();
  if (length % 4 != 0) {
    return Error("The length of the `rgba` argument (" + std::to_string(length) +
                 ") isn't divisible by 4, making it impossible to interpret as 32bpp RGBA pixels.");
  }
  const std::uint64_t pixels = length / 4;
  // Widened to 64 bits before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and match an
  // empty buffer. A 2x2 image expects 4 pixels, so 12 bytes (3 pixels) fail.
  const std::uint64_t expected = std::uint64_t{image.width()} * image.height();
  if (pixels != expected) {
    return Error("The specified dimensions (" + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                 ") don't match the number of pixels supplied by the `rgba` argument (" + std::to_string(pixels) +
                 "). For those dimensions, the expected pixel count is " + std::to_string(expected) + ".");
  }
  return Ok();
}

Result<std::shared_ptr<const Image>> ResolveImageArgument(const nlohmann::json& value,
                                                          const host::ResourceTable& webview_table) {
  if (value.is_string()) return Error(std::string(kNotRgba) + "a file path");
  if (IsByteArray(value)) return Error(std::string(kNotRgba) + "raw bytes");
  if (value.is_number()) {
    auto rid = json_fields::ReadU32(value);
    if (!rid.ok()) return Error(std::string(kNoShape) + "; " + rid.message());
    // The result shares ownership of the image, so it stays valid even if the id is closed
    // afterwards.
    ORVANE_ASSIGN_OR_RETURN(std::shared_ptr<Image> image, webview_table.Get<Image>(*rid));
    return std::shared_ptr<const Image>(std::move(image));
  }
  if (value.is_object()) return RawPixels(value);
  return Error(std::string(kNoShape) + "; found " + json_fields::Describe(value));
}

std::string RgbaJsonText(const Image& image) {
  std::string text;
  // At most three digits and a comma per byte, plus the brackets, so the text never reallocates
  // while it grows.
  text.reserve(image.rgba().size() * 4 + 2);
  text += '[';
  bool first = true;
  for (std::uint8_t byte : image.rgba()) {
    if (!first) text += ',';
    first = false;
    if (byte >= 100) text += static_cast<char>('0' + byte / 100);
    // The test is on the whole byte, not on the digit, which keeps inner zeros: 207 writes 2, then
    // 207 / 10 % 10 = 0, then 7.
    if (byte >= 10) text += static_cast<char>('0' + byte / 10 % 10);
    text += static_cast<char>('0' + byte % 10);
  }
  text += ']';
  return text;
}

nlohmann::json SizeJson(const Image& image) {
  return nlohmann::json{{"width", image.width()}, {"height", image.height()}};
}

}  // namespace orvane::families
