#pragma once
// Whether a release version counts as an update of the running version.

#include "support/semver.h"

namespace orvane::updater {

// Without allow_downgrades: the release is greater than the current version by
// semantic-version precedence with the build-metadata tie-break (so 1.3.0+2 is
// an update of 1.3.0). With allow_downgrades: the release differs from the
// current version in major, minor, patch, pre-release text or build-metadata text.
bool IsUpdate(const semver::Version& current, const semver::Version& release, bool allow_downgrades);

}  // namespace orvane::updater
