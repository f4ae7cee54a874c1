#include "platform/environment.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::platform {
namespace {

TEST(EnvironmentTest, ReadsBackWhatWasSetAsUtf8) {
  // Greek, CJK and a code point beyond the basic plane: none is in an ANSI
  // code page, so a narrow read on Windows would lose them.
  const std::string cases[] = {
      "C:\\Windows", "C:\\Users\\Ωmega\\系统", "D:\\\xF0\x9F\x8E\xB5 notes",
      std::string(5000, 'x') + "é",  // longer than a first guess at its size
  };
  for (const std::string& value : cases) {
    SetEnvironmentValue("ORVANE_TEST_ENVIRONMENT", value);
    EXPECT_EQ(EnvironmentValue("ORVANE_TEST_ENVIRONMENT"), value) << value.substr(0, 40);
  }
}

TEST(EnvironmentTest, AVariableThatIsNotSetHasNoValue) {
  EXPECT_EQ(EnvironmentValue("ORVANE_TEST_NEVER_SET"), std::nullopt);
}

}  // namespace
}  // namespace orvane::platform
