/*
 * Checks that the text for error 2 ends with its number in brackets, has something before it and
 * holds no newline.
 */
#include "platform/windows_error_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace orvane::platform {
namespace {

TEST(WindowsErrorTest, ErrorTextNamesTheCodeAndItsNumber) {
  const std::string text = WindowsErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
  EXPECT_GT(text.size(), std::string(" (os error 2)").size()) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane::platform
