#pragma once
// Reads one string member of a JSON object text without building a tree: the
// text is walked once, the members of the outer object are read by name
// (escapes decoded, as a JSON reader would), and every other value is skipped
// without being decoded or copied. Memory use does not depend on the text, so
// a check on that one member (a secret every message must carry) can refuse a
// hostile text of any size before a JSON reader spends a byte on it.
//
// On text that is valid JSON the answer is the one a JSON reader gives: the
// member of the outer object, not one of the same name nested deeper. Text
// that is not valid JSON may be read further than a reader would, but never
// yields kString unless the outer object up to its end reads as an object;
// a JSON reader then refuses it or reads the same member.
//
// Has no dependency beyond the standard library, so the web process module
// builds it in as well.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::json_text {

enum class MemberFound {
  kString,      // present once, a string of at most the given length: `value`
  kMissing,     // the object has no member of that name
  kNotAString,  // present once, but not a string, or a longer one
  kRepeated,    // present more than once: which one counts is the reader's choice
  kUnreadable,  // not a JSON object (truncated, trailing text, bad escapes, ...)
};

struct MemberScan {
  MemberFound found = MemberFound::kUnreadable;
  std::string value;  // decoded, UTF-8; set for kString only
};

// The string member `name` of the JSON object `text`. A string longer than
// `max_value_bytes` (decoded) counts as kNotAString, and is never copied.
MemberScan ScanTopLevelString(std::string_view text, std::string_view name, std::size_t max_value_bytes);

}  // namespace orvane::json_text
