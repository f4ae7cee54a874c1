/*
 * Parses pairs of versions and asks IsUpdate about each pair twice, once per rule. With false the
 * release must be newer than the current version; with true any difference is enough. Build
 * metadata takes part in the ordering, although semantic versioning leaves it out of precedence,
 * so 1.3.0+2 updates 1.3.0.
 */
#include "updater/version_decision.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::updater {
namespace {

struct DecisionCase {
  std::string current;
  std::string release;
  bool update;                  // newer-only rule
  // False just for the rows whose two texts are identical; even +1 and +01 count as different.
  bool update_with_downgrades;  // any-difference rule
};

TEST(VersionDecisionTest, DecidesByPrecedenceOrByDifference) {
  // Numeric identifiers compare as numbers: beta.2 comes before beta.10, though as text it would
  // come after.
  const std::vector<DecisionCase> cases = {
      {"1.3.0", "1.4.0", true, true},
      {"1.3.0", "1.3.0", false, false},
      {"1.3.0", "1.3.0+2", true, true},
      {"1.3.0", "1.3.0-beta.1", false, true},
      {"1.3.0", "1.2.9", false, true},
      {"1.3.0", "1.3.1-alpha", true, true},
      {"1.3.0-beta.2", "1.3.0-beta.10", true, true},
      {"1.3.0-beta.10", "1.3.0-beta.2", false, true},
      {"1.3.0+2", "1.3.0", false, true},
      // Build metadata: 0 < 00 < 1 < 01.
      {"1.3.0+0", "1.3.0+00", true, true},
      {"1.3.0+00", "1.3.0+0", false, true},
      {"1.3.0+00", "1.3.0+1", true, true},
      {"1.3.0+1", "1.3.0+01", true, true},
      {"1.3.0+01", "1.3.0+1", false, true},
      {"1.3.0+01", "1.3.0+01", false, false},
      {"1.3.0+9", "1.3.0+a", true, true},
      {"1.3.0+a", "1.3.0+a.1", true, true},
  };
  for (const auto& c : cases) {
    const auto current = semver::Version::Parse(c.current);
    const auto release = semver::Version::Parse(c.release);
    ASSERT_TRUE(current.ok() && release.ok()) << c.current << " " << c.release;
    EXPECT_EQ(IsUpdate(*current, *release, false), c.update) << c.current << " -> " << c.release;
    EXPECT_EQ(IsUpdate(*current, *release, true), c.update_with_downgrades)
        << c.current << " -> " << c.release << " (downgrades allowed)";
  }
}

}  // namespace
}  // namespace orvane::updater
