/*
 * Checks which download entry of a release manifest is picked for a given build. Small helpers
 * make manifests in either form, a map by platform key or one single entry, and a table pairs them
 * with an optional target and the facts of a build. URL and signature are both derived from the
 * key, so the result shows which entry was taken.
 */
#include "updater/platform_selection.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::updater {
namespace {

ReleaseManifest PerPlatform(const std::vector<std::string>& keys) {
  ReleaseManifest manifest;
  PlatformMap platforms;
  for (const auto& key : keys) platforms[key] = PlatformEntry{"https://h.test/" + key, "sig-" + key};
  manifest.artefacts = std::move(platforms);
  return manifest;
}

ReleaseManifest SinglePlatform() {
  ReleaseManifest manifest;
  manifest.artefacts = PlatformEntry{"https://h.test/single", "sig-single"};
  return manifest;
}

const BuildFacts kThisBuild{"windows", "x86_64", config::BundleType::kNsis};
const std::string kNoFallback =
    "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in "
    "the response `platforms` object";

struct SelectionCase {
  ReleaseManifest manifest;
  std::optional<std::string> target;
  BuildFacts facts;
  // Holds the expected URL when ok is true and the exact error text otherwise.
  std::string url_or_error;
  bool ok;
};

TEST(PlatformSelectionTest, ChoosesTheEntryForThisBuild) {
  // The rows fix three rules. Without a target the key with the bundle type is tried before the
  // plain one, and letter case matters. An explicit target is looked up alone, with no fallback
  // even if the build's own keys exist. A single entry is taken whatever the target or build.
  const std::vector<SelectionCase> cases = {
      {PerPlatform({"windows-x86_64-nsis", "windows-x86_64"}), std::nullopt, kThisBuild,
       "https://h.test/windows-x86_64-nsis", true},
      {PerPlatform({"windows-x86_64", "linux-x86_64"}), std::nullopt, kThisBuild, "https://h.test/windows-x86_64",
       true},
      {PerPlatform({"windows-x86_64-msi"}), std::nullopt, kThisBuild, kNoFallback, false},
      {PerPlatform({"Windows-x86_64", "windows-X86_64-nsis"}), std::nullopt, kThisBuild, kNoFallback, false},
      {PerPlatform({}), std::nullopt, kThisBuild, kNoFallback, false},
      {PerPlatform({"windows-x86_64-msi", "windows-x86_64-nsis"}), std::nullopt,
       BuildFacts{"windows", "x86_64", config::BundleType::kMsi}, "https://h.test/windows-x86_64-msi", true},
      {PerPlatform({"windows-x86_64-nsis"}), std::nullopt, BuildFacts{"windows", "x86_64", std::nullopt},
       "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response `platforms` object", false},
      {PerPlatform({"windows-aarch64-nsis"}), std::nullopt, BuildFacts{"windows", "aarch64", config::BundleType::kNsis},
       "https://h.test/windows-aarch64-nsis", true},
      {PerPlatform({"custom", "windows-x86_64-nsis"}), "custom", kThisBuild, "https://h.test/custom", true},
      {PerPlatform({"windows-x86_64-nsis", "windows-x86_64"}), "custom", kThisBuild,
       "the platform `custom` was not found in the response `platforms` object", false},
      {PerPlatform({"custom"}), "Custom", kThisBuild,
       "the platform `Custom` was not found in the response `platforms` object", false},
      {SinglePlatform(), std::nullopt, kThisBuild, "https://h.test/single", true},
      {SinglePlatform(), "anything", kThisBuild, "https://h.test/single", true},
      {SinglePlatform(), std::nullopt, BuildFacts{"windows", "arm", std::nullopt}, "https://h.test/single", true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto entry = SelectPlatformEntry(c.manifest, c.target, c.facts);
    // Has to stop the test on a mismatch, because the entry is dereferenced below.
    ASSERT_EQ(entry.ok(), c.ok) << "case " << i;
    if (c.ok) {
      EXPECT_EQ(entry->url, c.url_or_error) << "case " << i;
      EXPECT_EQ(entry->signature, "sig-" + c.url_or_error.substr(std::string("https://h.test/").size()));
    } else {
      EXPECT_EQ(entry.message(), c.url_or_error) << "case " << i;
    }
  }
}

TEST(PlatformSelectionTest, ListsFallbackKeysInOrder) {
  EXPECT_EQ(FallbackPlatformKeys(kThisBuild), (std::vector<std::string>{"windows-x86_64-nsis", "windows-x86_64"}));
  // The bundle type is appended in lower case, whether or not it suits the operating system.
  EXPECT_EQ(FallbackPlatformKeys(BuildFacts{"windows", "x86", config::BundleType::kAppImage}),
            (std::vector<std::string>{"windows-x86-appimage", "windows-x86"}));
}

}  // namespace
}  // namespace orvane::updater
