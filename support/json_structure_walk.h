#pragma once
// One pass over JSON text that skips what stands inside strings: the guards
// that bound text from outside before it is parsed (nesting, shape) see each
// string's opening quote and every character outside strings, nothing else.

#include <string_view>

namespace orvane::json_text {

// Calls `visit(c)` for every character outside strings and for the opening
// quote of each string (escapes inside strings are skipped); stops at once and
// returns false when `visit` returns false. Does not check the text is valid JSON.
template <class Visit>
bool WalkStructure(std::string_view text, Visit&& visit) {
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
      continue;
    }
    if (c == '"') in_string = true;
    if (!visit(c)) return false;
  }
  return true;
}

}  // namespace orvane::json_text
