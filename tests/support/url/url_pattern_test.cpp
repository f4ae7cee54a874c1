// URL patterns as the rest of the system uses them: a remote-origin pattern
// compiled from its constructor string, then tested against request URLs.

#include "support/url/url_pattern.h"

#include <gtest/gtest.h>

namespace orvane::url {
namespace {

// The remote-origin rule of the permission data: a missing or empty search or
// hash, and a missing, empty or "/" pathname, match anything.
Result<UrlPattern> CompileOriginPattern(const std::string& text) {
  ORVANE_ASSIGN_OR_RETURN(UrlPatternInit init, ParseConstructorString(text));
  if (!init.search || init.search->empty()) init.search = "*";
  if (!init.hash || init.hash->empty()) init.hash = "*";
  if (!init.pathname || init.pathname->empty() || *init.pathname == "/") init.pathname = "*";
  return UrlPattern::Create(init);
}

bool TestUrl(const UrlPattern& pattern, const std::string& text) {
  Result<Url> url = Url::Parse(text);
  EXPECT_TRUE(url.ok()) << text;
  return url.ok() && pattern.Test(*url);
}

TEST(UrlPatternTest, ConstructorStringSplitsComponents) {
  Result<UrlPatternInit> init = ParseConstructorString("https://app.example.test/*");
  ASSERT_TRUE(init.ok()) << init.message();
  EXPECT_EQ(init->protocol, "https");
  EXPECT_EQ(init->hostname, "app.example.test");
  EXPECT_EQ(init->port, "");  // a hostname without a port means the default port
  EXPECT_EQ(init->pathname, "/*");
  EXPECT_FALSE(init->username.has_value());
  EXPECT_FALSE(init->search.has_value());
  EXPECT_FALSE(init->hash.has_value());

  Result<UrlPatternInit> origin_only = ParseConstructorString("https://app.example.test");
  ASSERT_TRUE(origin_only.ok());
  EXPECT_FALSE(origin_only->pathname.has_value());
}

TEST(UrlPatternTest, MatchesEveryPageOfTheOrigin) {
  for (const char* text : {"https://app.example.test/*", "https://app.example.test", "https://app.example.test/"}) {
    Result<UrlPattern> pattern = CompileOriginPattern(text);
    ASSERT_TRUE(pattern.ok()) << text << ": " << pattern.message();
    EXPECT_TRUE(TestUrl(*pattern, "https://app.example.test")) << text;  // an Origin header
    EXPECT_TRUE(TestUrl(*pattern, "https://app.example.test/home")) << text;
    EXPECT_TRUE(TestUrl(*pattern, "https://app.example.test/a/b?q=1#frag")) << text;
    EXPECT_TRUE(TestUrl(*pattern, "https://app.example.test:443/x")) << text;  // the default port
    EXPECT_TRUE(TestUrl(*pattern, "https://user:pw@app.example.test/x")) << text;
    EXPECT_FALSE(TestUrl(*pattern, "http://app.example.test/home")) << text;
    EXPECT_FALSE(TestUrl(*pattern, "https://app.example.test:1234/home")) << text;
    EXPECT_FALSE(TestUrl(*pattern, "https://evil.app.example.test/home")) << text;
    EXPECT_FALSE(TestUrl(*pattern, "https://app.example.test.evil/home")) << text;
  }
}

TEST(UrlPatternTest, ExecReportsNamedGroups) {
  Result<UrlPattern> pattern = UrlPattern::Create("https://{:sub.}?example.test/items/:id(\\d+)/*");
  ASSERT_TRUE(pattern.ok()) << pattern.message();
  EXPECT_TRUE(pattern->has_regexp_groups());
  Result<std::optional<UrlPatternResult>> result =
      pattern->Exec(UrlPatternInput(std::string("https://example.test/items/42/rest/of/path")));
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result->has_value());
  const UrlPatternResult& match = **result;
  EXPECT_EQ(match.hostname.groups.at("sub"), std::nullopt);  // the optional group did not take part
  EXPECT_EQ(match.pathname.groups.at("id"), "42");
  EXPECT_EQ(match.pathname.groups.at("0"), "rest/of/path");
  EXPECT_FALSE(*pattern->Test(UrlPatternInput(std::string("https://example.test/items/x/y"))));
}

TEST(UrlPatternTest, IgnoreCaseAppliesToPathSearchAndHash) {
  UrlPatternOptions options;
  options.ignore_case = true;
  Result<UrlPattern> pattern = UrlPattern::Create("https://example.test/Docs/*", options);
  ASSERT_TRUE(pattern.ok());
  EXPECT_TRUE(TestUrl(*pattern, "https://example.test/DOCS/page"));
  Result<UrlPattern> exact = UrlPattern::Create("https://example.test/Docs/*");
  ASSERT_TRUE(exact.ok());
  EXPECT_FALSE(TestUrl(*exact, "https://example.test/DOCS/page"));
}

TEST(UrlPatternTest, RefusesBadPatterns) {
  EXPECT_EQ(UrlPattern::Create("/relative/*").message(), "relative URL pattern without a base URL");
  EXPECT_FALSE(UrlPattern::Create("https://example.test/:id(\\m)").ok());
  EXPECT_FALSE(UrlPattern::Create("https://example.test/(a(b))").ok());  // capturing group inside a group
  EXPECT_FALSE(UrlPattern::Create("https://exa mple.test/").ok());
  UrlPatternInit init;
  init.pathname = "/x";
  EXPECT_EQ(UrlPattern::Create(UrlPatternInput(init), std::string("https://example.test")).message(),
            "base URL given with an init record");
}

}  // namespace
}  // namespace orvane::url
