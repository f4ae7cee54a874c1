#include "support/utf16_win.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::utf16 {
namespace {

TEST(Utf16Test, RoundTripsEveryPlaneAndKeepsNuls) {
  const std::string cases[] = {
      "",
      "plain",
      "Música y vídeos",         // two-byte forms
      "東京の写真",              // three-byte forms
      "\xF0\x9F\x8E\xB5 notes",  // a code point beyond the basic plane: a surrogate pair
      std::string("a\0b", 3),    // a NUL inside is kept, not an end
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(ToUtf8(FromUtf8(text)), text) << text;
  }
  EXPECT_EQ(FromUtf8("\xF0\x9F\x8E\xB5"), std::wstring(L"\xD83C\xDFB5"));
  EXPECT_EQ(FromUtf8("é"), std::wstring(L"\x00E9"));
}

TEST(Utf16Test, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            std::wstring(L"a\xFFFD"
                         L"b"));
  EXPECT_EQ(ToUtf8(std::wstring(L"a\xD800"
                                L"b")),
            "a\xEF\xBF\xBD"
            "b");  // a lone surrogate
}

}  // namespace
}  // namespace orvane::utf16
