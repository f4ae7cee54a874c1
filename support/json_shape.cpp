#include "support/json_shape.h"

#include "support/json_structure_walk.h"

namespace orvane::json_text {

Status ShapeWithin(std::string_view text, ShapeLimits limits) {
  std::size_t strings = 0;
  std::size_t containers = 0;
  std::size_t commas = 0;
  int depth = 0;
  Status outcome = Ok();
  WalkStructure(text, [&](char c) {
    if (c == '"') {
      if (++strings > limits.strings) {
        outcome = Error("JSON text holds more than " + std::to_string(limits.strings) + " strings");
      }
    } else if (c == '[' || c == '{') {
      if (++depth > limits.depth) {
        outcome = Error(kTooDeepText);
      } else if (++containers > limits.containers) {
        outcome = Error("JSON text holds more than " + std::to_string(limits.containers) + " arrays and objects");
      }
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',') {
      // Every value after the first of its array or object follows a comma.
      if (++commas >= limits.values) {
        outcome = Error("JSON text holds more than " + std::to_string(limits.values) + " values");
      }
    }
    return outcome.ok();
  });
  return outcome;
}

}  // namespace orvane::json_text
