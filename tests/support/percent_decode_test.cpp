#include "support/percent_decode.h"

#include <gtest/gtest.h>

namespace orvane::url {
namespace {

struct DecodeCase {
  std::string input;
  std::string bytes;
  std::string text;
};

TEST(PercentDecodeTest, DecodesToBytesAndToText) {
  const DecodeCase cases[] = {
      {"plain", "plain", "plain"},
      {"a%20b", "a b", "a b"},
      {"%41%4a%4A", "AJJ", "AJJ"},  // either case of hex digit
      {"%", "%", "%"},              // "%" without two hex digits stays
      {"%4", "%4", "%4"},
      {"%zz%2", "%zz%2", "%zz%2"},
      {"%%41", "%A", "%A"},
      {"%C3%A9", "\xC3\xA9", "\xC3\xA9"},  // valid UTF-8
      {"%00x", std::string("\0x", 2), std::string("\0x", 2)},
      {"%FF", "\xFF", "\xEF\xBF\xBD"},  // invalid byte -> U+FFFD
      {"%C3", "\xC3", "\xEF\xBF\xBD"},  // truncated sequence -> one U+FFFD
      {"%E2%82x", "\xE2\x82x", "\xEF\xBF\xBDx"},
      {"%ED%A0%80", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"+", "+", "+"},  // "+" is not a space here
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(PercentDecode(c.input), c.bytes) << c.input;
    EXPECT_EQ(PercentDecodeToUtf8(c.input), c.text) << c.input;
  }
}

}  // namespace
}  // namespace orvane::url
