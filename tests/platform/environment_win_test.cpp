#include "platform/environment.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

// A value written to the process's environment block alone, as a parent process
// hands it down (SYSTEMROOT on a system folder outside the ANSI code page).
TEST(EnvironmentWinTest, ReadsTheWideEnvironmentBlock) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ORVANE_TEST_WIDE_ONLY", L"C:\\\x03A9\x7CFB\x7EDF"));
  EXPECT_EQ(EnvironmentValue("ORVANE_TEST_WIDE_ONLY"), "C:\\Ω系统");
  // Set and empty is not the same as not set.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ORVANE_TEST_WIDE_ONLY", L""));
  EXPECT_EQ(EnvironmentValue("ORVANE_TEST_WIDE_ONLY"), "");
  ASSERT_TRUE(::SetEnvironmentVariableW(L"ORVANE_TEST_WIDE_ONLY", nullptr));
  EXPECT_EQ(EnvironmentValue("ORVANE_TEST_WIDE_ONLY"), std::nullopt);
}

}  // namespace
}  // namespace orvane::platform
