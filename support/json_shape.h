#pragma once
// A guard for JSON text from outside: how many strings (member names
// included) and how many arrays and objects it holds and how deep they nest,
// counted in one pass before it is parsed. A parsed value costs far more than its text: `{},`
// takes three bytes of text and about a hundred of memory once read, `"",`
// about sixty, so a text within a size limit can still cost a reader a
// gigabyte. Numbers, true, false and null cost about sixteen bytes each; they
// are bounded with everything else by a limit on values (counted by the commas
// between them: a text holds at most one value more than commas and
// containers together).

#include <cstddef>
#include <string>
#include <string_view>

#include "support/json_nesting.h"
#include "support/result.h"

namespace orvane::json_text {

struct ShapeLimits {
  std::size_t strings;
  std::size_t containers;  // arrays and objects
  std::size_t values;      // of every kind
  int depth = kMaxNesting;  // levels of arrays and objects (kTooDeepText beyond)
};

// Ok when `text` holds no more strings, containers and values than `limits`
// and nests no deeper; otherwise the error names the first limit the text
// exceeds (kTooDeepText for the depth). Does not check the text
// is valid JSON.
Status ShapeWithin(std::string_view text, ShapeLimits limits);

}  // namespace orvane::json_text
