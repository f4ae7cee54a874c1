/*
 * Runs the steps that follow a successful answer without any network: the body is parsed as JSON,
 * converted to a manifest, and then weighed against a running 1.3.0. Decide chains these steps and
 * stops at the first error, folding every outcome into one string. The table can therefore compare
 * URLs, "no update" and error texts in the same way.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "updater/check.h"
#include "updater/release_manifest.h"

namespace orvane::updater {
namespace {

// Without a bundle type there is only one fallback key, "windows-x86_64", which is why the error
// text in the test lists a single platform.
const BuildFacts kThisBuild{"windows", "x86_64", std::nullopt};

// What the check decides after a 2xx answer with `body`, for a running 1.3.0:
// the artefact's URL when it is an update, "no update", or the error text.
std::string Decide(const std::string& body, bool allow_downgrades, const std::optional<std::string>& target) {
  Result<nlohmann::json> json = ReadManifestJson(body);
  if (!json.ok()) return json.message();
  Result<ReleaseManifest> manifest = ConvertReleaseManifest(*json);
  if (!manifest.ok()) return manifest.message();
  Result<std::optional<PlatformEntry>> decided =
      DecideOnRelease(*manifest, semver::Version::Parse("1.3.0").value(), target, allow_downgrades, kThisBuild);
  if (!decided.ok()) return decided.message();
  // The outer result was checked above; the inner optional is empty when the release is valid but
  // not to be installed.
  return *decided ? (*decided)->url : "no update";
}

struct DecisionCase {
  const char* name;
  std::string body;
  bool allow_downgrades;
  std::optional<std::string> target;
  std::string expected;
};

TEST(ReleaseDecisionTest, ReadsTheBodyAndDecidesOnTheRelease) {
  const std::string kNoFallback =
      "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response `platforms` object";
  // "same version" allows downgrades and still yields no update, since 1.3.0 is not a different
  // version. "too deep" is balanced JSON of 200 nested arrays, refused for its depth with the same
  // text as broken JSON.
  const std::vector<DecisionCase> cases = {
      {"newer single artefact", R"({"version":"1.4.0","url":"https://h.test/a.zip","signature":"s"})", false,
       std::nullopt, "https://h.test/a.zip"},
      {"same version", R"({"version":"1.3.0","url":"https://h.test/a.zip","signature":"s"})", true, std::nullopt,
       "no update"},
      {"older without downgrades", R"({"version":"1.2.0","url":"https://h.test/a.zip","signature":"s"})", false,
       std::nullopt, "no update"},
      {"older with downgrades", R"({"version":"1.2.0","url":"https://h.test/a.zip","signature":"s"})", true,
       std::nullopt, "https://h.test/a.zip"},
      {"build metadata is newer", R"({"version":"1.3.0+2","url":"https://h.test/b","signature":"s"})", false,
       std::nullopt, "https://h.test/b"},
      {"platform by target", R"({"version":"2.0.0","platforms":{"x":{"url":"https://h.test/x","signature":"s"}}})",
       false, "x", "https://h.test/x"},
      // The entry is chosen even when the release is no update, so its absence fails the check.
      {"no entry, no update",
       R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h.test/l","signature":"s"}}})", false,
       std::nullopt, kNoFallback},
      {"not JSON", "{\"version\":", false, std::nullopt, "error decoding response body"},
      {"too deep", std::string(200, '[') + std::string(200, ']'), false, std::nullopt, "error decoding response body"},
      {"not a manifest", R"({"url":"https://h.test/a","signature":"s"})", false, std::nullopt,
       "missing field `version`"},
  };
  for (const auto& c : cases) {
    // The check is non-fatal, so one failing row does not hide the rows after it.
    EXPECT_EQ(Decide(c.body, c.allow_downgrades, c.target), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvane::updater
