#pragma once
// The small value types of the configuration that the engine and the windows
// speak too: colours, positions, the theme and the window's look. Kept apart
// from the configuration record so that what uses only these does not depend
// on the whole record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::config {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct LogicalPosition {
  double x = 0, y = 0;
};

struct PreventOverflowMargin {
  double width = 0, height = 0;
};

enum class Theme { kLight, kDark };
enum class TitleBarStyle { kVisible, kTransparent, kOverlay };
enum class BackgroundThrottling { kDisabled, kSuspend, kThrottle };
enum class ScrollBarStyle { kDefault, kFluentOverlay };

// Effects record of other operating systems; carried, never applied here.
struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Rgba> color;
};

}  // namespace orvane::config
