#pragma once
// Host-side images that pages hold by resource id: raw pixels, 4 bytes per
// pixel in the order red, green, blue, alpha, rows top to bottom, with their
// width and height. The byte count is not checked against the size when an
// image is made; it is checked when an image becomes an icon.
//
// Also the image argument that commands taking an icon accept, tried in this
// order: a text (a file path), an array of bytes (an encoded image), a number
// (the id of an image in the calling web view's table), an object with
// `rgba`, `width` and `height` (raw pixels). This build has no image decoder,
// so only the last two give an image.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/resource_table.h"
#include "support/result.h"

namespace orvane::families {

class Image : public host::Resource {
 public:
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}

  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

 private:
  const std::vector<std::uint8_t> rgba_;
  const std::uint32_t width_;
  const std::uint32_t height_;
};

// Texts of `from_bytes` and `from_path`, which this build refuses.
inline constexpr std::string_view kImageFromBytesRefusal =
    "creating an image from encoded bytes needs PNG or ICO decoding support, which this build does not include";
inline constexpr std::string_view kImageFromPathRefusal =
    "creating an image from a file needs PNG or ICO decoding support, which this build does not include";

// Whether `image` can become an icon: the byte count is a multiple of 4 and
// equals width × height × 4.
Status CheckIconPixels(const Image& image);

// The image an image argument names. A file path fails with "expected RGBA
// image data, found a file path", encoded bytes with "... found raw bytes", an
// id that is not an image in `webview_table` with the bad-id text.
Result<std::shared_ptr<const Image>> ResolveImageArgument(const nlohmann::json& value,
                                                          const host::ResourceTable& webview_table);

// The pixels as a JSON array of numbers, written directly (images are large).
std::string RgbaJsonText(const Image& image);

// {"width": w, "height": h}
nlohmann::json SizeJson(const Image& image);

}  // namespace orvane::families
