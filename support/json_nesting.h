#pragma once
// A guard for JSON text from outside: how deep its arrays and objects nest.
// Parsing, copying, comparing and printing a parsed value recurse once per
// level, so text nested without bound (a page can send `[[[[...`) would
// exhaust the stack. Texts deeper than the limit are refused before parsing,
// as common JSON readers do with their recursion limit.

#include <string_view>

namespace orvane::json_text {

inline constexpr int kMaxJsonNesting = 128;

// Whether `text` nests arrays and objects no deeper than `limit` (brackets
// inside strings do not count). Does not check the text is valid JSON.
bool JsonNestingWithin(std::string_view text, int limit = kMaxJsonNesting);

inline constexpr char kJsonTooDeepText[] = "recursion limit exceeded";

}  // namespace orvane::json_text
