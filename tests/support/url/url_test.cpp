// The URL record's API beyond the conformance data: failure texts, the
// components as stored, and input that is not valid UTF-8.

#include "support/url/url.h"

#include <gtest/gtest.h>

namespace orvane::url {
namespace {

TEST(UrlTest, NamesEachParseFailure) {
  const std::pair<const char*, const char*> cases[] = {
      {"no-scheme", "relative URL without a base"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://[1:2:3]/", "invalid IPv6 address"},
      {"http://example.com:65536/", "port out of range"},
      {"http://example.com:8o/", "invalid port"},
      {"http://", "missing host"},
      {"http://user@/", "missing host"},
      {"http://exa mple.com/", "forbidden domain code point"},
      {"http://exa%25mple.com/", "forbidden domain code point"},
      {"http://1.2.3.4.5/", "invalid IPv4 address"},
      {"http://256.256.256.256/", "invalid IPv4 address"},
      {"http://\xC2\xAD/", "empty host"},
      {"http://xn--te\xC5\xA1la/", "invalid domain"},
      {"foo://a b/", "forbidden host code point"},
  };
  for (const auto& [input, message] : cases) {
    Result<Url> url = Url::Parse(input);
    ASSERT_FALSE(url.ok()) << input << " parsed as " << url->href();
    EXPECT_EQ(url.message(), message) << input;
  }
}

TEST(UrlTest, ExposesComponentsAndGetters) {
  Result<Url> url = Url::Parse("HTTPS://us%65r:p@ss@EXAMPLE.com:8443/a/./b/../c?q=1#frag");
  ASSERT_TRUE(url.ok()) << url.message();
  EXPECT_EQ(url->href(), "https://us%65r:p%40ss@example.com:8443/a/c?q=1#frag");
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_TRUE(url->is_special());
  EXPECT_EQ(url->host_kind(), HostKind::kDomain);
  EXPECT_EQ(url->port_number(), 8443);
  EXPECT_EQ(url->origin(), "https://example.com:8443");
  EXPECT_EQ(url->query(), "q=1");
  EXPECT_EQ(url->fragment(), "frag");

  Result<Url> empty_parts = Url::Parse("https://example.com:443/?#");
  ASSERT_TRUE(empty_parts.ok());
  EXPECT_EQ(empty_parts->port(), "");    // the default port is dropped
  EXPECT_EQ(empty_parts->search(), "");  // empty, though present
  EXPECT_EQ(empty_parts->query(), std::string());
  EXPECT_EQ(empty_parts->href(), "https://example.com/?#");

  Result<Url> ipv6 = Url::Parse("http://[0:0:0:0:0:FFFF:7f00:1]:80/");
  ASSERT_TRUE(ipv6.ok());
  EXPECT_EQ(ipv6->host(), "[::ffff:7f00:1]");
  EXPECT_EQ(ipv6->host_kind(), HostKind::kIPv6);

  Result<Url> ipv4 = Url::Parse("http://0x7f.1/");
  ASSERT_TRUE(ipv4.ok());
  EXPECT_EQ(ipv4->hostname(), "127.0.0.1");
  EXPECT_EQ(ipv4->host_kind(), HostKind::kIPv4);

  Result<Url> opaque = Url::Parse("mailto:Someone@Example.com");
  ASSERT_TRUE(opaque.ok());
  EXPECT_TRUE(opaque->has_opaque_path());
  EXPECT_FALSE(opaque->has_host());
  EXPECT_EQ(opaque->origin(), "null");
}

TEST(UrlTest, ResolvesAgainstBase) {
  Result<Url> base = Url::Parse("https://example.com/dir/page?x#y");
  ASSERT_TRUE(base.ok());
  const std::pair<const char*, const char*> cases[] = {
      {"other", "https://example.com/dir/other"}, {"../up", "https://example.com/up"},
      {"?z", "https://example.com/dir/page?z"},   {"#w", "https://example.com/dir/page?x#w"},
      {"//other.test/p", "https://other.test/p"}, {"\\\\other.test\\p", "https://other.test/p"},
  };
  for (const auto& [input, href] : cases) {
    Result<Url> url = Url::Parse(input, &*base);
    ASSERT_TRUE(url.ok()) << input;
    EXPECT_EQ(url->href(), href) << input;
  }
}

TEST(UrlTest, ReadsInvalidUtf8AsReplacementCharacters) {
  Result<Url> url = Url::Parse(
      "https://example.com/a\xFF"
      "b?\xC3#\xE2\x82");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->pathname(), "/a%EF%BF%BDb");
  EXPECT_EQ(url->search(), "?%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#%EF%BF%BD");
}

TEST(UrlTest, EncodesLegacyQueriesOnlyForSpecialSchemes) {
  Result<Url> base = Url::Parse("http://example.test/");
  ASSERT_TRUE(base.ok());
  Result<Url> latin = Url::Parse("?\xC3\xA9", &*base, "windows-1252");
  ASSERT_TRUE(latin.ok());
  EXPECT_EQ(latin->search(), "?%E9");
  Result<Url> ws = Url::Parse("ws://example.test/?\xC3\xA9", nullptr, "windows-1252");
  ASSERT_TRUE(ws.ok());
  EXPECT_EQ(ws->search(), "?%C3%A9");  // ws and wss always use UTF-8
  EXPECT_EQ(Url::Parse("?x", &*base, "no-such-encoding").message(), "unsupported encoding");
}

}  // namespace
}  // namespace orvane::url
