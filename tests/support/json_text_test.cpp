/*
 * Checks that Quote returns a double-quoted literal whose content can end neither the literal nor
 * a surrounding script element.
 */
#include "support/json_text.h"

#include <gtest/gtest.h>

namespace orvane::json_text {
namespace {

TEST(JsonQuoteTest, EscapesEverythingThatCouldLeaveTheLiteral) {
  struct Case {
    std::string in, out;
  };
  // Only `<` is escaped in the tags, not `>`. Ill-formed UTF-8 becomes U+FFFD: the encoded
  // surrogate ED A0 80 gives three.
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"</script><script>alert(1)</script>", "\"\\u003c/script>\\u003cscript>alert(1)\\u003c/script>\""},
      {"line\nfeed\x01", "\"line\\nfeed\\u0001\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"bad\xff\xc3", "\"bad\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace orvane::json_text
