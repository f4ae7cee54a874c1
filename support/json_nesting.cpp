#include "support/json_nesting.h"

#include "support/json_structure_walk.h"

namespace orvane::json_text {

bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  return WalkStructure(text, [&depth, limit](char c) {
    if (c == '[' || c == '{') return ++depth <= limit;
    if (c == ']' || c == '}') --depth;
    return true;
  });
}

}  // namespace orvane::json_text
