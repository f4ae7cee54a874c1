#include "support/json_shape.h"

namespace orvane {

Status JsonShapeWithin(std::string_view text, JsonShapeLimits limits) {
  std::size_t strings = 0;
  std::size_t containers = 0;
  std::size_t commas = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      if (++strings > limits.strings) {
        return Error("JSON text holds more than " + std::to_string(limits.strings) + " strings");
      }
    } else if (c == '[' || c == '{') {
      if (++containers > limits.containers) {
        return Error("JSON text holds more than " + std::to_string(limits.containers) + " arrays and objects");
      }
    } else if (c == ',') {
      // Every value after the first of its array or object follows a comma.
      if (++commas >= limits.values) {
        return Error("JSON text holds more than " + std::to_string(limits.values) + " values");
      }
    }
  }
  return Ok();
}

}  // namespace orvane
