/*
 * Tests the Z85 codec and the invoke key built on it. Random bytes are encoded to make a key, so
 * decoding a key has to give back the expected number of bytes; the comparison used on incoming
 * keys is tested on its own.
 */
#include "bridge/transport/invoke_key.h"

#include <gtest/gtest.h>

#include <set>

#include "support/z85.h"

namespace orvane::bridge {
namespace {

TEST(Z85Test, EncodesTheReferenceVectorAndRoundTrips) {
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85::Encode(hello).value(), "HelloWorld");
  EXPECT_EQ(z85::Decode("HelloWorld").value(), std::string(reinterpret_cast<const char*>(hello), 8));
  // The smallest and the largest four-byte group, each of which becomes five characters.
  const std::uint8_t edges[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(z85::Encode(edges).value(), "00000%nSc0");
  EXPECT_EQ(z85::Decode("00000%nSc0").value(), std::string(reinterpret_cast<const char*>(edges), 8));
}

TEST(Z85Test, RefusesBadLengthsCharactersAndOverflow) {
  // Encoding takes whole groups of four bytes and decoding whole groups of five characters, so
  // three bytes and six characters both fail.
  const std::uint8_t three[] = {1, 2, 3};
  EXPECT_FALSE(z85::Encode(three).ok());
  EXPECT_FALSE(z85::Decode("Hello1").ok());
  EXPECT_FALSE(z85::Decode("Hell\"").ok());
  EXPECT_FALSE(z85::Decode("%nSc1").ok()) << "0xFFFFFFFF + 1";
  // `#` is the highest digit, 84, so five of them stand for 85^5 - 1 = 4437053124, more than 32
  // bits hold.
  EXPECT_FALSE(z85::Decode("#####").ok());
}

TEST(InvokeKeyTest, IsTwentyZ85CharactersOfSixteenRandomBytes) {
  std::set<std::string> keys;
  for (int i = 0; i < 50; ++i) {
    std::string key = bridge::MakeInvokeKey();
    ASSERT_EQ(key.size(), bridge::kInvokeKeyLength);
    auto bytes = z85::Decode(key);
    ASSERT_TRUE(bytes.ok()) << key;
    EXPECT_EQ(bytes->size(), bridge::kInvokeKeyBytes);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 50u);
}

TEST(InvokeKeyTest, TheProcessKeyIsMadeOnce) {
  const std::string& first = bridge::ProcessInvokeKey();
  // Comparing addresses shows that both calls return the same object, not merely equal text.
  EXPECT_EQ(&first, &bridge::ProcessInvokeKey());
  EXPECT_EQ(first, bridge::ProcessInvokeKey());
  EXPECT_EQ(first.size(), bridge::kInvokeKeyLength);
}

TEST(InvokeKeyTest, MatchesByteForByteOnly) {
  const std::string key = "abcdefghij0123456789";
  EXPECT_TRUE(bridge::InvokeKeyMatches(key, key));
  EXPECT_FALSE(bridge::InvokeKeyMatches("abcdefghij0123456788", key));
  EXPECT_FALSE(bridge::InvokeKeyMatches("Abcdefghij0123456789", key));
  EXPECT_FALSE(bridge::InvokeKeyMatches("abcdefghij012345678", key));
  EXPECT_FALSE(bridge::InvokeKeyMatches("", key));
  // The extra NUL makes the text 21 bytes long. A comparison that stopped at a NUL would take it
  // for equal.
  EXPECT_FALSE(bridge::InvokeKeyMatches(key + '\0', key));
}

}  // namespace
}  // namespace orvane::bridge
