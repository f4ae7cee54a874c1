#include "updater/url_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::updater {
namespace {

struct UrlCase {
  std::string input;
  std::string href_or_error;
  bool ok;
};

TEST(UrlTextTest, NormalisesAbsoluteUrls) {
  const std::vector<UrlCase> cases = {
      {"https://app.orvane.test/api/desktop/update", "https://app.orvane.test/api/desktop/update", true},
      {"HTTPS://App.Orvane.TEST", "https://app.orvane.test/", true},
      {"  https://a.test/x\t/y\n ", "https://a.test/x/y", true},
      {"https://a.test:443/u", "https://a.test/u", true},
      {"http://a.test:80/u", "http://a.test/u", true},
      {"https://a.test:8443/u", "https://a.test:8443/u", true},
      {"https://a.test/{{x}}?q={{x}}#{{x}}", "https://a.test/%7B%7Bx%7D%7D?q={{x}}#{{x}}", true},
      {"https://a.test/a b/\"<>`?q=a b'\"", "https://a.test/a%20b/%22%3C%3E%60?q=a%20b%27%22", true},
      {"https://a.test/\xc3\xa9", "https://a.test/%C3%A9", true},
      {"https://a.test/a/./b/../c", "https://a.test/a/c", true},
      {"https://a.test/a/%2e%2E/b/.", "https://a.test/b/", true},
      {"https:\\\\a.test\\a\\b", "https://a.test/a/b", true},
      {"https://user:pa ss@a.test/", "https://user:pa%20ss@a.test/", true},
      {"https://127.1/u", "https://127.0.0.1/u", true},
      {"https://[::1]:8443/u", "https://[::1]:8443/u", true},
      {"https://a%2Etest/", "https://a.test/", true},
      {"mailto:someone@example.test", "mailto:someone@example.test", true},
      {"/relative", "relative URL without a base", false},
      {"", "relative URL without a base", false},
      {"1https://a.test/", "relative URL without a base", false},
      {"https://", "empty host", false},
      {"https:///u", "https://u/", true},  // extra slashes before a special authority are skipped
      {"https://a.test:65536/", "invalid port number", false},
      {"https://a.test:8x/", "invalid port number", false},
      {"https://a b.test/", "invalid domain character", false},
      {"https://a%20b.test/", "invalid domain character", false},
      {"https://256.0.0.1/", "invalid IPv4 address", false},
      {"https://b\xc3\xbc.test/", "invalid international domain name", false},
  };
  for (const auto& c : cases) {
    const auto url = ParseUrl(c.input);
    ASSERT_EQ(url.ok(), c.ok) << c.input << (url.ok() ? "" : ": " + url.message());
    EXPECT_EQ(c.ok ? url->href : url.message(), c.href_or_error) << c.input;
  }
  EXPECT_EQ(ParseUrl("HtTpS://a.test/")->scheme, "https");
}

}  // namespace
}  // namespace orvane::updater
