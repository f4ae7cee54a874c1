/*
 * Checks how an updater endpoint becomes the URL that is requested. An endpoint first goes through
 * ParseUrl, and FormRequestUrl fills the variables in the href this prints, not in the configured
 * text. The version goes in percent-encoded while the target goes in raw, and the filled text is
 * parsed once more, which normalises it or makes the call fail.
 */
#include "updater/endpoint_template.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "updater/url_text.h"

namespace orvane::updater {
namespace {

// A bare + in a query is commonly read as a blank, so 1.3.0+7 would arrive as "1.3.0 7"; %2B keeps
// it. Letters, digits, dots and hyphens stay as they are.
TEST(EndpointTemplateTest, EncodesOnlyControlsPlusAndNonAscii) {
  EXPECT_EQ(EncodeVersionForUrl("1.3.0+7"), "1.3.0%2B7");
  EXPECT_EQ(EncodeVersionForUrl("1.3.0-beta.1+a-b"), "1.3.0-beta.1%2Ba-b");
  // The length 11 counts the bytes of the literal, so a byte added without raising it cuts off the
  // tail. The delimiters /, ? and # pass through unchanged.
  EXPECT_EQ(EncodeVersionForUrl(std::string("a\x01\x1f\x7f\x80\xff ~/?#", 11)), "a%01%1F%7F%80%FF ~/?#");
}

struct TemplateCase {
  std::string endpoint;  // as configured
  TemplateValues values;
  std::string request_url;
};

TEST(EndpointTemplateTest, FillsPathAndQueryVariables) {
  const TemplateValues plain{"1.3.0", "windows", "x86_64", "nsis"};
  const std::vector<TemplateCase> cases = {
      {"https://app.orvane.test/api/desktop/update", plain, "https://app.orvane.test/api/desktop/update"},
      {"https://app.orvane.test/u/{{target}}/{{arch}}/{{current_version}}", plain,
       "https://app.orvane.test/u/windows/x86_64/1.3.0"},
      {"https://app.orvane.test/u?v={{current_version}}",
       {"1.3.0+7", "windows", "x86_64", "nsis"},
       "https://app.orvane.test/u?v=1.3.0%2B7"},
      {"https://app.orvane.test/u/{{current_version}}",
       {"1.3.0+7", "windows", "x86_64", "nsis"},
       "https://app.orvane.test/u/1.3.0%2B7"},
      {"https://app.orvane.test/{{bundle_type}}?t={{target}}&a={{arch}}&k={{bundle_type}}", plain,
       "https://app.orvane.test/nsis?t=windows&a=x86_64&k=nsis"},
      {"https://app.orvane.test/{{bundle_type}}",
       {"1.3.0", "windows", "x86_64", "unknown"},
       "https://app.orvane.test/unknown"},
      {"https://app.orvane.test/{{target}}/{{target}}?x={{target}}{{target}}",
       {"1.3.0", "custom", "x86_64", "nsis"},
       "https://app.orvane.test/custom/custom?x=customcustom"},
      // The target is inserted unencoded and the result parsed again.
      {"https://app.orvane.test/{{target}}", {"1.3.0", "a b", "x86_64", "nsis"}, "https://app.orvane.test/a%20b"},
      // Order: a target holding a later variable is filled in turn; in the query
      // the encoded forms are already done when {{target}} is replaced.
      {"https://app.orvane.test/{{target}}?q={{target}}",
       {"1.3.0", "{{arch}}", "x86_64", "nsis"},
       "https://app.orvane.test/x86_64?q=x86_64"},
      {"https://app.orvane.test/{{target}}?q={{target}}",
       {"1.3.0", "%7B%7Barch%7D%7D", "x86_64", "nsis"},
       "https://app.orvane.test/x86_64?q=%7B%7Barch%7D%7D"},
      // Unknown variables stay as the URL parser prints them.
      {"https://app.orvane.test/{{other}}?o={{other}}", plain, "https://app.orvane.test/%7B%7Bother%7D%7D?o={{other}}"},
  };
  for (const auto& c : cases) {
    // Parsing turns {{target}} in a path into %7B%7Btarget%7D%7D but leaves it as written in a
    // query, so FormRequestUrl has to recognise both spellings.
    const auto endpoint = ParseUrl(c.endpoint);  // as the settings hold it
    ASSERT_TRUE(endpoint.ok()) << c.endpoint;
    const auto url = FormRequestUrl(endpoint->href, c.values);
    // A failing row ends the whole test here, before *url is read, and the rows after it are not
    // tried.
    ASSERT_TRUE(url.ok()) << c.endpoint << ": " << url.message();
    EXPECT_EQ(*url, c.request_url) << c.endpoint;
  }
}

TEST(EndpointTemplateTest, FillsHostVariablesAndFailsWithTheUrlParsersText) {
  const auto endpoint = ParseUrl("https://{{target}}.orvane.test/u");
  ASSERT_TRUE(endpoint.ok()) << endpoint.message();
  // The host parser lower-cases the filled name, so Windows comes out as windows.
  const auto filled = FormRequestUrl(endpoint->href, {"1.3.0", "Windows", "x86_64", "nsis"});
  ASSERT_TRUE(filled.ok());
  EXPECT_EQ(*filled, "https://windows.orvane.test/u");

  // A blank becomes %20 in a path but is forbidden in a host, so parsing the filled text fails and
  // the parser's message reaches the caller unchanged.
  const auto broken = FormRequestUrl(endpoint->href, {"1.3.0", "a b", "x86_64", "nsis"});
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.message(), "forbidden domain code point");
}

}  // namespace
}  // namespace orvane::updater
