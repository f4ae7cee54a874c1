/*
 * Compares two versions; an equal release never counts as an update.
 */
#include "updater/version_decision.h"

namespace orvane::updater {

bool IsUpdate(const semver::Version& current, const semver::Version& release, bool allow_downgrades) {
  // Inequality also admits older releases: 1.2.0 over 1.3.0.
  if (allow_downgrades) return release != current;
  return release > current;
}

}  // namespace orvane::updater
