#pragma once
// The position, size and monitor values the window and webview families
// exchange with pages, and their conversion from the engine's logical units.
//
// Replies are physical (device pixels): a logical value times the scale factor,
// rounded to the nearest integer and held to the range of its type. Setter
// arguments are `{"Logical": {...}}` or `{"Physical": {...}}`; the engine takes
// logical values, so a physical argument is divided by the window's scale.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/window_facts.h"
#include "support/result.h"

namespace orvane::families {

struct PhysicalPosition {
  std::int32_t x = 0, y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct Monitor {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;
  PhysicalPosition work_position;
  PhysicalSize work_size;
  double scale_factor = 1;
};

PhysicalPosition ToPhysicalPosition(double x, double y, double scale_factor);
PhysicalSize ToPhysicalSize(double width, double height, double scale_factor);
Monitor ToMonitor(const engine::MonitorFacts& facts);

// Whether the physical point lies on the monitor (its right and bottom edges excluded).
bool MonitorContains(const Monitor& monitor, double x, double y);

nlohmann::json ToJson(const PhysicalPosition& position);
nlohmann::json ToJson(const PhysicalSize& size);
// {name, size, position, workArea: {position, size}, scaleFactor}
nlohmann::json ToJson(const Monitor& monitor);
nlohmann::json ToJson(const std::optional<Monitor>& monitor);

// A number of either JSON kind (integer or floating point); other kinds fail with
// the "invalid type: ..., expected f64" text.
Result<double> ReadF64(const nlohmann::json& value);

// A size or position argument as logical pixels for a window of `scale_factor`:
// `{"Logical": {"width", "height"}}` (numbers) or `{"Physical": {...}}` (u32
// sizes, i32 positions). The texts name what is wrong.
Result<engine::LogicalRect> ReadSizeArgument(const nlohmann::json& value, double scale_factor);
Result<engine::LogicalRect> ReadPositionArgument(const nlohmann::json& value, double scale_factor);

}  // namespace orvane::families
