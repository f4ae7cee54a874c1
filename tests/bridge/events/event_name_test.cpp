#include "bridge/events/event_name.h"

#include <gtest/gtest.h>

namespace orvane::bridge {
namespace {

struct NameCase {
  const char* name;
  bool valid;
};

TEST(EventNameTest, LettersAndDigitsOfAnyScriptAndFourMarksPass) {
  const NameCase cases[] = {
      {"", true},
      {"ready", true},
      {"bridge://resize", true},
      {"a-b/c:d_e", true},
      {"Event42", true},
      {"\xC3\xA9", true},                  // é
      {"caf\xC3\xA9-ready", true},         // café-ready
      {"\xE6\x97\xA5\xE6\x9C\xAC", true},  // 日本
      {"\xD9\xA3", true},                  // ٣ ARABIC-INDIC DIGIT THREE (Nd)
      {"\xE2\x85\xA7", true},              // Ⅷ ROMAN NUMERAL EIGHT (Nl)
      {"\xC2\xBD", true},                  // ½ VULGAR FRACTION ONE HALF (No)
      {"\xD0\x9F\xD1\x80\xD0\xB8", true},  // При
      {"__proto__", true},
      {" ", false},
      {"a b", false},
      {".", false},
      {"!", false},
      {"a.b", false},
      {"'", false},
      {"\\", false},
      {"a\nb", false},
      {"\xE2\x80\xA8", false},      // U+2028 LINE SEPARATOR
      {"\xF0\x9F\x98\x80", false},  // 😀 (a symbol, not a letter)
      {"\xC2\xA0", false},          // NO-BREAK SPACE
      {"\xC3", false},              // truncated UTF-8
      {"\xED\xA0\x80", false},      // an encoded surrogate
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(IsValidEventName(c.name), c.valid) << '"' << c.name << '"';
    EXPECT_EQ(CheckEventName(c.name).ok(), c.valid) << '"' << c.name << '"';
  }
}

TEST(EventNameTest, HostSideTextNamesTheEvent) {
  Status s = CheckEventName("a b");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "only alphanumeric, '-', '/', ':', '_' permitted for event names: a b");
}

}  // namespace
}  // namespace orvane::bridge
