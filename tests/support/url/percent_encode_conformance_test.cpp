// Query and fragment percent-encoding against the web-platform-tests data
// percent-encoding.json: a link "?<input>#<input>" in a document of each
// listed encoding. The query is encoded in the document's encoding (through
// ICU converters), the fragment always in UTF-8.

#include <gtest/gtest.h>

#include "support/url/url.h"
#include "tests/testing/wpt_data.h"

namespace orvane::url {
namespace {

using nlohmann::json;
using orvane::testing::LoadWptData;
using orvane::testing::WptTally;

TEST(PercentEncodingConformanceTest, PercentEncodingData) {
  WptTally tally{"percent-encoding.json"};
  Result<Url> base = Url::Parse("http://example.test/resources/percent-encoding.py");
  ASSERT_TRUE(base.ok());
  for (const json& test : LoadWptData("percent-encoding.json")) {
    if (test.is_string()) continue;
    const std::string input = test["input"].get<std::string>();
    const std::string utf8_expected = test["output"]["utf-8"].get<std::string>();
    for (const auto& [encoding, expected] : test["output"].items()) {
      Result<Url> url = Url::Parse("?" + input + "#" + input, &*base, encoding);
      const std::string label = "<" + input + "> in " + encoding;
      if (!url.ok()) {
        tally.Fail(label + ": " + url.message());
      } else if (url->search() != "?" + expected.get<std::string>()) {
        tally.Fail(label + ": query <" + url->search() + ">");
      } else if (url->hash() != "#" + utf8_expected) {
        tally.Fail(label + ": fragment <" + url->hash() + ">");
      } else {
        ++tally.passed;
      }
    }
  }
  tally.Report();
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GE(tally.passed, 15);
}

}  // namespace
}  // namespace orvane::url
