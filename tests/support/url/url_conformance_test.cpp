// The URL parser against the web-platform-tests URL data: every case of
// urltestdata.json (parse, components, origin, search params) and of
// toascii.json (hosts through domain to ASCII) must pass.

#include <gtest/gtest.h>

#include "support/url/form_urlencoded.h"
#include "support/url/url.h"
#include "tests/testing/wpt_data.h"

namespace orvane::url {
namespace {

using nlohmann::json;
using orvane::testing::LoadWptData;
using orvane::testing::WptTally;

// value() supplies a null when "base" is absent, so a missing base and a null one both print as
// "(none)".
std::string Describe(const json& test) {
  std::string base = test.value("base", json()).is_string() ? test["base"].get<std::string>() : "(none)";
  return "<" + test["input"].get<std::string>() + "> against <" + base + ">";
}

// Runs one urltestdata case; returns the first mismatch, or "" when it passes.
std::string RunUrlCase(const json& test) {
  std::optional<Url> base;
  // The key must be present, with null for no base, because operator[] on a const json cannot add
  // a missing one.
  if (test["base"].is_string()) {
    Result<Url> parsed_base = Url::Parse(test["base"].get<std::string>());
    if (!parsed_base.ok()) {
      // A case marked as a failure is also satisfied when its base is what does not parse.
      return test.value("failure", false) ? "" : "base failed: " + parsed_base.message();
    }
    base = std::move(parsed_base).value();
  }
  Result<Url> url = Url::Parse(test["input"].get<std::string>(), base ? &*base : nullptr);
  // Failure cases end here, before any component is read from the result.
  if (test.value("failure", false)) return url.ok() ? "expected failure, got " + url->href() : "";
  if (!url.ok()) return "unexpected failure: " + url.message();
  const std::pair<const char*, std::string> got[] = {
      {"href", url->href()},         {"protocol", url->protocol()}, {"username", url->username()},
      {"password", url->password()}, {"host", url->host()},         {"hostname", url->hostname()},
      {"port", url->port()},         {"pathname", url->pathname()}, {"search", url->search()},
      {"hash", url->hash()},         {"origin", url->origin()},
  };
  for (const auto& [key, value] : got) {
    // A component that the case does not list is left unchecked. The first difference in table
    // order is the one reported, so a wrong href hides the parts behind it.
    if (!test.contains(key)) continue;
    const std::string expected = test[key].get<std::string>();
    if (value != expected) return std::string(key) + ": expected <" + expected + "> got <" + value + ">";
  }
  if (test.contains("searchParams")) {
    // The data gives the parameters as one serialised string, so the query is parsed and written
    // out again before comparing.
    const std::string params = SerializeFormUrlencoded(ParseFormUrlencoded(url->query().value_or("")));
    if (params != test["searchParams"].get<std::string>()) return "searchParams: got <" + params + ">";
  }
  return "";
}

TEST(UrlConformanceTest, UrlTestData) {
  WptTally tally{"urltestdata.json"};
  for (const json& test : LoadWptData("urltestdata.json")) {
    // Plain strings in the data array are comments between the cases.
    if (test.is_string()) continue;
    const std::string mismatch = RunUrlCase(test);
    if (mismatch.empty()) {
      ++tally.passed;
    } else {
      tally.Fail(Describe(test) + ": " + mismatch);
    }
  }
  tally.Report();
  EXPECT_EQ(tally.failed, 0);
  // A floor on the passes: with an empty or truncated data file, no case would fail and the check
  // above would hold by itself.
  EXPECT_GT(tally.passed, 800);
}

TEST(UrlConformanceTest, ToAsciiData) {
  WptTally tally{"toascii.json"};
  for (const json& test : LoadWptData("toascii.json")) {
    if (test.is_string()) continue;
    const std::string input = test["input"].get<std::string>();
    // The input stands as the host, and the fixed path "/x" marks where it must end. For input "a"
    // the text ends in "//a/x", and the checks below expect host "a" and path "/x".
    Result<Url> url = Url::Parse("https://" + input + "/x");
    std::string mismatch;
    // A null output means that the host must be refused.
    if (test["output"].is_null()) {
      if (url.ok()) mismatch = "expected failure, got " + url->href();
    } else {
      // With no port in the text, host and hostname must both equal the expected name. Comparing
      // the whole href also catches stray credentials, a query or a fragment.
      const std::string expected = test["output"].get<std::string>();
      if (!url.ok()) {
        mismatch = "unexpected failure: " + url.message();
      } else if (url->host() != expected || url->hostname() != expected || url->pathname() != "/x" ||
                 url->href() != "https://" + expected + "/x") {
        mismatch = "expected <" + expected + "> got <" + url->href() + ">";
      }
    }
    if (mismatch.empty()) {
      ++tally.passed;
    } else {
      tally.Fail("<" + input + ">: " + mismatch);
    }
  }
  tally.Report();
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 80);
}

}  // namespace
}  // namespace orvane::url
