/*
 * Checks that Escape turns `&`, `<`, `>` and both kinds of quote into entities, in a single pass,
 * and leaves other text, including UTF-8 letters, unchanged.
 */
#include "support/markup_escape.h"

#include <gtest/gtest.h>

namespace orvane::markup {
namespace {

TEST(MarkupEscapeTest, EveryMarkupCharacterShowsAsWritten) {
  EXPECT_EQ(Escape("a & b < c > d \" e ' f"), "a &amp; b &lt; c &gt; d &quot; e &#39; f");
  EXPECT_EQ(Escape("&amp;"), "&amp;amp;");  // what was written, shown as written
  EXPECT_EQ(Escape("<a href=\"file:///etc/passwd\">x</a>"), "&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt;");
  EXPECT_EQ(Escape("plain text, ünïcödé"), "plain text, ünïcödé");
}

}  // namespace
}  // namespace orvane::markup
