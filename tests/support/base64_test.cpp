/*
 * Checks Encode and Decode in three ways: against known pairs, by round trips over many lengths
 * and byte values, and with bad input. Decode returns a Result, so the loops check ok() before
 * reading the bytes. The failure cases pin the exact message, including which error is named when
 * an input has several.
 */
#include "support/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvane::base64 {
namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Base64Test, EncodesAndDecodesTheRfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Encode(plain), encoded) << plain;
    Result<std::vector<std::uint8_t>> decoded = Decode(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded << ": " << decoded.message();
    EXPECT_EQ(Text(*decoded), plain);
  }
}

TEST(Base64Test, RoundTripsEveryByteValueAtEveryLength) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. Lengths 0 to 299
  // cover all three remainders modulo 3, and so all forms of padding.
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 300; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::string encoded = Encode(bytes);
    EXPECT_EQ(encoded.size() % 4, 0u);
    Result<std::vector<std::uint8_t>> decoded = Decode(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded << ": " << decoded.message();
    EXPECT_EQ(*decoded, bytes);
  }
  // The random bytes do not by themselves show that all 256 values occur; this input does.
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(*Decode(Encode(all)), all);
}

TEST(Base64Test, RefusesBadInputWithItsText) {
  struct Case {
    std::string input;
    std::string text;
  };
  // Symbols are reported by decimal byte value, so = is 61. In Zh== the h stands for 33, binary
  // 100001. Its last four bits fall outside the one decoded byte and must be zero, as in g,
  // 100000. The input with a zero byte needs an explicit length, since a plain literal would end
  // there.
  const Case cases[] = {
      // Bytes outside the alphabet, the first one from the left.
      {"Zm9v!mFy", "Invalid symbol 33, offset 4."},
      {"Zm9 YmFy", "Invalid symbol 32, offset 3."},
      {"Zm9vYmF\n", "Invalid symbol 10, offset 7."},
      {std::string("Zm\xC3\xA9", 4), "Invalid symbol 195, offset 2."},
      {"-_8=", "Invalid symbol 45, offset 0."},
      {std::string("Zm\0v", 4), "Invalid symbol 0, offset 2."},
      // A stray byte after the last whole group is named first.
      {"Zm9vYmFy\n", "Invalid symbol 10, offset 8."},
      {"!m9vYmFy\n", "Invalid symbol 10, offset 8."},
      // Misplaced padding.
      {"Zg==Zg==", "Invalid symbol 61, offset 2."},
      {"Z===", "Invalid symbol 61, offset 1."},
      {"====", "Invalid symbol 61, offset 0."},
      {"Zm=v", "Invalid symbol 61, offset 2."},
      {"Zm9vY=", "Invalid symbol 61, offset 5."},
      {"Zg===", "Invalid symbol 61, offset 2."},
      {"Zm9vZg===", "Invalid symbol 61, offset 6."},
      {"Zm9vYmFy=", "Invalid symbol 61, offset 8."},
      // A lone symbol in the last group.
      {"Z", "Invalid input length: 1"},
      {"Zm9vY", "Invalid input length: 5"},
      // Padding missing or short.
      {"Zg", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zm9vZg", "Invalid padding"},
      // Unused bits of the last symbol set.
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zm9vZh==", "Invalid last symbol 104, offset 5."},
      {"Zm9vZm9=", "Invalid last symbol 57, offset 6."},
  };
  for (const Case& c : cases) {
    Result<std::vector<std::uint8_t>> decoded = Decode(c.input);
    ASSERT_FALSE(decoded.ok()) << c.input;
    EXPECT_EQ(decoded.message(), c.text) << c.input;
  }
}

}  // namespace
}  // namespace orvane::base64
