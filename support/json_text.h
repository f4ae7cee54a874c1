#pragma once
// The one function through which values are written into scripts evaluated in a page.

#include <string>
#include <string_view>

namespace orvane::json_text {

// Returns `text` as a JSON string literal that is also safe inside a script
// evaluated in a page: besides JSON's own escapes, U+2028 and U+2029 (line
// terminators in older JavaScript) and `<` (so "</script>" can never end an
// inline script) are escaped. Invalid UTF-8 becomes U+FFFD.
std::string Quote(std::string_view text);

}  // namespace orvane::json_text
