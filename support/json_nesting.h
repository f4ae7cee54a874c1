#pragma once
// A guard for JSON text from outside: how deep its arrays and objects nest.
// Parsing, copying, comparing and printing a parsed value recurse once per
// level, so text nested without bound (a page can send `[[[[...`) would
// exhaust the stack. Texts deeper than the limit are refused before parsing,
// as common JSON readers do with their recursion limit.

#include <string_view>

namespace orvane::json_text {

inline constexpr int kMaxNesting = 128;

// Whether `text` nests arrays and objects no deeper than `limit` (brackets
// inside strings do not count). Does not check the text is valid JSON.
bool NestingWithin(std::string_view text, int limit = kMaxNesting);

inline constexpr char kTooDeepText[] = "recursion limit exceeded";

}  // namespace orvane::json_text
