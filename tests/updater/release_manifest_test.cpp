/*
 * Checks how a parsed JSON update response becomes a release manifest, and the exact text of each
 * refusal. Accepted bodies are compared by version and download URL, in both the object and the
 * array form; refused ones by their error message. All cases go through one helper that parses the
 * text first, so the bodies must be well-formed JSON even where the manifest in them is wrong.
 */
#include "updater/release_manifest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orvane::updater {
namespace {

using nlohmann::json;

// json::parse throws on malformed text, which would end the test with an exception instead of an
// error result. It also folds repeated members, so the converter sees just the last one.
Result<ReleaseManifest> Convert(const std::string& text) { return ConvertReleaseManifest(json::parse(text)); }

struct Accepted {
  std::string body;
  std::string version;
  std::string url;  // of the single-platform entry, or of the `windows-x86_64` entry
};

TEST(ReleaseManifestTest, AcceptsBothFormsAndBothSpellings) {
  // Leading lower-case v letters are dropped, so "vv1.4.0" reads as 1.4.0. URLs come back
  // normalised, with scheme and host in lower case and a space as %20. If platforms is an object,
  // the top-level url is ignored; if it is null, the url counts. In the array form the order is
  // version, notes, date, platforms, url, signature.
  const std::vector<Accepted> cases = {
      {R"({"version":"1.4.0","url":"https://h.test/a.zip","signature":"c2ln"})", "1.4.0", "https://h.test/a.zip"},
      {R"({"version":"v1.4.0","url":"https://h.test/a.zip","signature":"c2ln"})", "1.4.0", "https://h.test/a.zip"},
      {R"({"version":"vv1.4.0","url":"https://h.test/a.zip","signature":"c2ln"})", "1.4.0", "https://h.test/a.zip"},
      {R"({"name":"1.4.0-rc.1+5","url":"HTTPS://H.test/a b.zip","signature":"c2ln"})", "1.4.0-rc.1+5",
       "https://h.test/a%20b.zip"},
      {R"({"version":"1.4.0","platforms":null,"url":"https://h.test/a","signature":"s","extra":[1]})", "1.4.0",
       "https://h.test/a"},
      {R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"https://h.test/w","signature":"s","size":3}},
          "url":"https://h.test/ignored","signature":"ignored"})",
       "1.4.0", "https://h.test/w"},
      {R"(["1.4.0","notes","2024-05-01T12:30:00Z",null,"https://h.test/a","s"])", "1.4.0", "https://h.test/a"},
      {R"(["v2.0.0",null,null,{"windows-x86_64":{"url":"https://h.test/w","signature":"s"}},null,null])", "2.0.0",
       "https://h.test/w"},
      // A repeated member counts with its last value.
      {R"({"version":"1.0.0","version":"1.4.0","url":"https://h.test/a","signature":"s"})", "1.4.0",
       "https://h.test/a"},
      {R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"https://h.test/1","signature":"s"},
          "windows-x86_64":{"url":"https://h.test/2","signature":"s"}}})",
       "1.4.0", "https://h.test/2"},
  };
  for (const auto& c : cases) {
    const auto manifest = Convert(c.body);
    ASSERT_TRUE(manifest.ok()) << c.body << ": " << manifest.message();
    EXPECT_EQ(manifest->version.ToString(), c.version) << c.body;
    std::string url;
    // The variant holds either one entry or a map, and the table does not say which form a body
    // should give; only the URL is compared.
    if (const auto* single = std::get_if<PlatformEntry>(&manifest->artefacts)) {
      url = single->url;
    } else {
      const auto& platforms = std::get<PlatformMap>(manifest->artefacts);
      // Must stop the test when the key is absent, since at() below would throw.
      ASSERT_TRUE(platforms.count("windows-x86_64")) << c.body;
      url = platforms.at("windows-x86_64").url;
    }
    EXPECT_EQ(url, c.url) << c.body;
  }
}

TEST(ReleaseManifestTest, KeepsNotesAndDate) {
  const auto manifest = Convert(
      R"({"version":"1.4.0","notes":"Fixes","pub_date":"2024-05-01T12:30:00+02:00","url":"https://h.test/a","signature":"s"})");
  ASSERT_TRUE(manifest.ok()) << manifest.message();
  EXPECT_EQ(manifest->notes, "Fixes");
  ASSERT_TRUE(manifest->pub_date.has_value());
  // +02:00 is 2 * 3600 = 7200 seconds.
  EXPECT_EQ(manifest->pub_date->offset_seconds, 7200);
  // The offset is kept with the local time; a date converted to UTC would come out as 10:30.
  EXPECT_EQ(*rfc3339::Format(*manifest->pub_date), "2024-05-01T12:30:00+02:00");

  // An explicit null counts as absent for both optional members and is no type error.
  const auto bare =
      Convert(R"({"version":"1.4.0","notes":null,"pub_date":null,"url":"https://h.test/a","signature":"s"})");
  ASSERT_TRUE(bare.ok()) << bare.message();
  EXPECT_FALSE(bare->notes.has_value());
  EXPECT_FALSE(bare->pub_date.has_value());
}

struct Refused {
  std::string body;
  std::string error;
};

TEST(ReleaseManifestTest, RefusesWithTheReadersTexts) {
  // Starts with a comma and brings the closing brace, so the bodies joined with it are left open.
  // {"version":5 becomes a complete object with a valid url and signature, and the version is the
  // only thing wrong.
  const std::string tail = R"(,"url":"https://h.test/a","signature":"s"})";
  // Some rows differ by a detail. name and version are two spellings of one field, so giving both
  // is a duplicate. A lone "v" is empty once the letter is dropped, and an upper-case V is not
  // dropped at all. 2024 is a leap year, hence the day range up to 29. A null url at the top level
  // counts as not set. An array must have exactly six elements, so five and seven both fail.
  const std::vector<Refused> cases = {
      {R"({"url":"https://h.test/a","signature":"s"})", "missing field `version`"},
      {R"({"name":"1.4.0","version":"1.4.0")" + tail, "duplicate field `version`"},
      {R"({"version":5)" + tail, "invalid type: integer `5`, expected a string"},
      {R"({"version":null)" + tail, "invalid type: null, expected a string"},
      {R"({"version":"1.4")" + tail, "unexpected end of input while parsing minor version number"},
      {R"({"version":"V1.4.0")" + tail, "unexpected character 'V' while parsing major version number"},
      {R"({"version":"v")" + tail, "empty string, expected a semver version"},
      {R"({"version":"1.4.0","notes":5)" + tail, "invalid type: integer `5`, expected a string"},
      {R"({"version":"1.4.0","pub_date":"2024-13-01T00:00:00Z")" + tail,
       "invalid value for `pub_date`: the 'month' component could not be parsed"},
      {R"({"version":"1.4.0","pub_date":"2024-02-30T00:00:00Z")" + tail,
       "invalid value for `pub_date`: day must be in the range 1..=29, given values of other parameters"},
      {R"({"version":"1.4.0","pub_date":"2024-05-01")" + tail,
       "invalid value for `pub_date`: a character literal was not valid"},
      {R"({"version":"1.4.0","pub_date":1714566600)" + tail, "invalid type: integer `1714566600`, expected a string"},
      {R"({"version":"1.4.0"})", "the `url` field was not set on the updater response"},
      {R"({"version":"1.4.0","url":null,"signature":"s"})", "the `url` field was not set on the updater response"},
      {R"({"version":"1.4.0","url":"https://h.test/a"})", "the `signature` field was not set on the updater response"},
      {R"({"version":"1.4.0","url":"https://h.test/a","signature":null})",
       "the `signature` field was not set on the updater response"},
      {R"({"version":"1.4.0","url":"/relative","signature":"s"})", "relative URL without a base"},
      {R"({"version":"1.4.0","url":true,"signature":"s"})", "invalid type: boolean `true`, expected a string"},
      {R"({"version":"1.4.0","platforms":"windows"})", "invalid type: string \"windows\", expected a map"},
      {R"({"version":"1.4.0","platforms":{"windows-x86_64":"https://h.test/a"}})",
       "invalid type: string \"https://h.test/a\", expected struct PlatformEntry"},
      {R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"https://h.test/a"}}})", "missing field `signature`"},
      {R"({"version":"1.4.0","platforms":{"windows-x86_64":{"signature":"s"}}})", "missing field `url`"},
      {R"({"version":"1.4.0","platforms":{"windows-x86_64":{"url":"https://h.test/a","signature":7.5}}})",
       "invalid type: floating point `7.5`, expected a string"},
      {R"(["1.4.0",null,null,null,"https://h.test/a"])",
       "invalid length 5, expected struct ReleaseManifest with 6 elements"},
      {R"(["1.4.0",null,null,null,"https://h.test/a","s",null])",
       "invalid length 7, expected struct ReleaseManifest with 6 elements"},
      {R"(["1.4.0",null,null,null,null,"s"])", "the `url` field was not set on the updater response"},
      {R"("1.4.0")", "invalid type: string \"1.4.0\", expected struct ReleaseManifest"},
      {R"(null)", "invalid type: null, expected struct ReleaseManifest"},
  };
  for (const auto& c : cases) {
    const auto manifest = Convert(c.body);
    // An accepted body stops the test here, before message() is asked for an error that does not
    // exist.
    ASSERT_FALSE(manifest.ok()) << c.body;
    EXPECT_EQ(manifest.message(), c.error) << c.body;
  }
}

}  // namespace
}  // namespace orvane::updater
