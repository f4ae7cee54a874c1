#include "platform/wide_text_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace orvane::platform {
namespace {

TEST(WideTextTest, RoundTripsEveryPlaneAndKeepsNuls) {
  const std::string cases[] = {
      "",
      "plain",
      "Música y vídeos",           // two-byte forms
      "東京の写真",                // three-byte forms
      "\xF0\x9F\x8E\xB5 notes",    // a code point beyond the basic plane: a surrogate pair
      std::string("a\0b", 3),      // a NUL inside is kept, not an end
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(Narrow(Wide(text)), text) << text;
  }
  EXPECT_EQ(Wide("\xF0\x9F\x8E\xB5"), std::wstring(L"\xD83C\xDFB5"));
  EXPECT_EQ(Wide("é"), std::wstring(L"\x00E9"));
}

TEST(WideTextTest, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(Wide("a\xFF" "b"), std::wstring(L"a\xFFFD" L"b"));
  EXPECT_EQ(Narrow(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");  // a lone surrogate
}

TEST(WideTextTest, ErrorTextNamesTheCodeAndItsNumber) {
  const std::string text = WindowsErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
  EXPECT_GT(text.size(), std::string(" (os error 2)").size()) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane::platform
