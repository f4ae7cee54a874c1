/*
 * Checks which proxy EnvironmentProxyFor picks for a URL from a set of environment variables, and
 * which strings IsUsableProxyUrl accepts. One table varies the proxy variables and expects an
 * exact proxy URL or none; the other varies NO_PROXY against fixed proxies and expects only exempt
 * or not. Each case hands its environment over as a value instead of setting process variables.
 * Row texts pass through Identifier to become test names, because GoogleTest takes only letters,
 * digits and underscores there.
 */
#include "support/http_proxy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace orvane::http {
namespace {

// std::nullopt in expected means the request goes direct. Otherwise it holds the full proxy URL
// with its scheme, as returned, which can differ from the text in the variable.
struct ProxyCase {
  const char* name;
  Environment env;
  const char* url;
  std::optional<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProxyCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name << " (" << c.url << ")"; }

// Turns "upper case wins" into "upper_case_wins". Letter case is kept, so the HTTPS_PROXY and
// https_proxy rows get different names. Rows that differ only in punctuation would collide, and
// GoogleTest refuses duplicate names within a suite.
std::string Identifier(std::string text) {
  for (char& c : text) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text;
}

class EnvironmentProxyTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(EnvironmentProxyTest, ChoosesTheProxyTheVariablesName) {
  const ProxyCase& c = GetParam();
  // Compares whole optionals, so a missing proxy, an unexpected one and a wrong one all fail.
  EXPECT_EQ(EnvironmentProxyFor(c.url, c.env), c.expected) << c.name;
}

// The four values differ so that a result shows which variable it was taken from.
const std::string kA = "http://a.proxy:1";
const std::string kB = "http://b.proxy:2";
const std::string kC = "http://c.proxy:3";
const std::string kD = "http://d.proxy:4";

INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentProxyTest,
    ::testing::Values(
        ProxyCase{"nothing set", {}, "https://example.com/", std::nullopt},
        ProxyCase{"HTTPS_PROXY", {{"HTTPS_PROXY", kA}}, "https://example.com/", kA},
        ProxyCase{"https_proxy", {{"https_proxy", kB}}, "https://example.com/", kB},
        ProxyCase{"upper case wins", {{"HTTPS_PROXY", kA}, {"https_proxy", kB}}, "https://example.com/", kA},
        ProxyCase{"empty upper case is unset", {{"HTTPS_PROXY", ""}, {"https_proxy", kB}}, "https://example.com/", kB},
        ProxyCase{"HTTP_PROXY is not for https",
                  {{"HTTP_PROXY", kA}, {"http_proxy", kB}},
                  "https://example.com/",
                  std::nullopt},
        ProxyCase{"ALL_PROXY for https", {{"ALL_PROXY", kC}}, "https://example.com/", kC},
        ProxyCase{"all_proxy for https", {{"all_proxy", kD}}, "https://example.com/", kD},
        ProxyCase{"ALL_PROXY before all_proxy", {{"ALL_PROXY", kC}, {"all_proxy", kD}}, "https://example.com/", kC},
        ProxyCase{
            "scheme variable before ALL_PROXY", {{"ALL_PROXY", kC}, {"https_proxy", kB}}, "https://example.com/", kB},
        ProxyCase{"value without scheme is http",
                  {{"HTTPS_PROXY", "p.example:3128"}},
                  "https://example.com/",
                  "http://p.example:3128"},
        ProxyCase{"socks proxy kept",
                  {{"ALL_PROXY", "socks5h://s.example:1080"}},
                  "https://example.com/",
                  "socks5h://s.example:1080"},
        ProxyCase{"unusable value falls through",
                  {{"HTTPS_PROXY", "ftp://x.example"}, {"ALL_PROXY", kC}},
                  "https://example.com/",
                  kC},
        ProxyCase{"HTTP_PROXY for http", {{"HTTP_PROXY", kA}, {"HTTPS_PROXY", kC}}, "http://example.com/", kA},
        ProxyCase{"http_proxy for http", {{"http_proxy", kB}}, "http://example.com/", kB},
        ProxyCase{"HTTPS_PROXY is not for http", {{"HTTPS_PROXY", kA}}, "http://example.com/", std::nullopt},
        ProxyCase{"REQUEST_METHOD hides HTTP_PROXY",
                  {{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", kA}},
                  "http://example.com/",
                  std::nullopt},
        ProxyCase{"REQUEST_METHOD hides http_proxy",
                  {{"REQUEST_METHOD", "GET"}, {"http_proxy", kB}},
                  "http://example.com/",
                  std::nullopt},
        ProxyCase{"REQUEST_METHOD set but empty still counts",
                  {{"REQUEST_METHOD", ""}, {"HTTP_PROXY", kA}},
                  "http://example.com/",
                  std::nullopt},
        ProxyCase{"REQUEST_METHOD keeps ALL_PROXY",
                  {{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", kA}, {"ALL_PROXY", kC}},
                  "http://example.com/",
                  kC},
        ProxyCase{"REQUEST_METHOD leaves https alone",
                  {{"REQUEST_METHOD", "GET"}, {"HTTPS_PROXY", kA}},
                  "https://example.com/",
                  kA},
        ProxyCase{"other schemes go direct", {{"ALL_PROXY", kC}}, "ftp://example.com/", std::nullopt},
        ProxyCase{"unreadable URL goes direct", {{"ALL_PROXY", kC}}, "not a url", std::nullopt}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return Identifier(info.param.name); });

// exempt is true when the list should make the request go direct although a proxy is set for its
// scheme.
struct NoProxyCase {
  const char* list;
  const char* url;
  bool exempt;
};

void PrintTo(const NoProxyCase& c, std::ostream* os) { *os << "NO_PROXY=\"" << c.list << "\" " << c.url; }

class NoProxyTest : public ::testing::TestWithParam<NoProxyCase> {};

TEST_P(NoProxyTest, ExemptsTheNamedHosts) {
  const NoProxyCase& c = GetParam();
  // Both schemes get a proxy, so for the http and https URLs in the table a missing result comes
  // from the list and not from an unset variable.
  const Environment env = {{"HTTPS_PROXY", kA}, {"HTTP_PROXY", kA}, {"NO_PROXY", c.list}};
  const std::optional<std::string> proxy = EnvironmentProxyFor(c.url, env);
  // Only the presence of a proxy is compared; which proxy is chosen is covered by the other table.
  EXPECT_EQ(!proxy.has_value(), c.exempt) << "NO_PROXY=\"" << c.list << "\" url " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NoProxyTest,
    ::testing::Values(
        NoProxyCase{"*", "https://example.com/", true}, NoProxyCase{"a.org,*", "https://example.com/", true},
        NoProxyCase{"example.com", "https://example.com/", true},
        NoProxyCase{"example.com", "https://a.b.example.com/", true},
        NoProxyCase{"example.com", "https://badexample.com/", false},
        NoProxyCase{"example.com", "https://example.com.evil.org/", false},
        NoProxyCase{".example.com", "https://example.com/", true},
        NoProxyCase{".example.com", "https://www.example.com/", true},
        NoProxyCase{".example.com", "https://badexample.com/", false},
        NoProxyCase{"*.example.com", "https://www.example.com/", true},
        NoProxyCase{" other.org , example.com ", "https://example.com/", true},
        NoProxyCase{"other.org,,", "https://example.com/", false},
        NoProxyCase{"EXAMPLE.com", "https://Example.COM/", true},
        NoProxyCase{"example.com.", "https://example.com/", true},
        NoProxyCase{"example.com:8443", "https://example.com:8443/", true},
        NoProxyCase{"example.com:8443", "https://example.com/", false},
        NoProxyCase{"example.com:443", "https://example.com/", true},
        NoProxyCase{"example.com:80", "http://example.com/", true},
        NoProxyCase{"example.com:80", "https://example.com/", false},
        NoProxyCase{"localhost", "https://localhost:4443/", true},
        NoProxyCase{"localhost", "https://127.0.0.1:4443/", false},
        NoProxyCase{"127.0.0.1", "https://127.0.0.1:4443/", true},
        NoProxyCase{"127.0.0.1", "https://127.0.0.2/", false},
        NoProxyCase{"127.0.0.1:4443", "https://127.0.0.1:4443/", true},
        NoProxyCase{"127.0.0.1:4443", "https://127.0.0.1:4444/", false},
        NoProxyCase{"10.0.0.0/8", "https://10.20.30.40/", true}, NoProxyCase{"10.0.0.0/8", "https://11.0.0.1/", false},
        NoProxyCase{"192.168.1.0/25", "https://192.168.1.127/", true},
        NoProxyCase{"192.168.1.0/25", "https://192.168.1.128/", false},
        NoProxyCase{"10.0.0.0/8", "https://ten.example/", false}, NoProxyCase{"::1", "https://[::1]:8443/", true},
        NoProxyCase{"[::1]", "https://[::1]/", true}, NoProxyCase{"[::1]:8443", "https://[::1]:8443/", true},
        NoProxyCase{"[::1]:8443", "https://[::1]:9443/", false}, NoProxyCase{"fe80::/10", "https://[fe80::1]/", true},
        NoProxyCase{"fe80::/10", "https://[2001:db8::1]/", false},
        NoProxyCase{"0.0.0.0/0", "https://example.com/", false}, NoProxyCase{"", "https://example.com/", false}),
    [](const ::testing::TestParamInfo<NoProxyCase>& info) {
      // The leading index keeps names unique even if two rows reduce to the same identifier. Row 2
      // becomes "2_example_com_https___example_com_".
      return Identifier(std::to_string(info.index) + "_" + info.param.list + "_" + info.param.url);
    });

// The lower-case list is read when NO_PROXY is absent or empty. A non-empty NO_PROXY replaces it
// and the two are not merged: with "a.org" there, example.com in no_proxy no longer exempts the
// URL and kA comes back.
TEST(NoProxyVariablesTest, UpperCaseWinsUnlessEmpty) {
  const std::string url = "https://example.com/";
  EXPECT_EQ(EnvironmentProxyFor(url, {{"HTTPS_PROXY", kA}, {"no_proxy", "example.com"}}), std::nullopt);
  EXPECT_EQ(EnvironmentProxyFor(url, {{"HTTPS_PROXY", kA}, {"NO_PROXY", ""}, {"no_proxy", "example.com"}}),
            std::nullopt);
  EXPECT_EQ(EnvironmentProxyFor(url, {{"HTTPS_PROXY", kA}, {"NO_PROXY", "a.org"}, {"no_proxy", "example.com"}}), kA);
}

TEST(ProxyUrlTest, UsableOnlyWithAKnownSchemeAndAHost) {
  // Port, credentials and a trailing slash are optional.
  for (const char* good : {"http://p:3128", "https://p", "socks4://p:1080", "socks4a://p", "socks5://u:pw@p:1080",
                           "socks5h://p", "http://127.0.0.1:8080/", "http://[::1]:3128"}) {
    EXPECT_TRUE(IsUsableProxyUrl(good)) << good;
  }
  // "p:3128" is refused here, although a variable may hold such a value: EnvironmentProxyFor reads
  // it as http, as the "value without scheme is http" row shows.
  for (const char* bad : {"", "p:3128", "not a url", "ftp://p", "file:///tmp/x", "http://", "http://[::1"}) {
    EXPECT_FALSE(IsUsableProxyUrl(bad)) << bad;
  }
}

}  // namespace
}  // namespace orvane::http
