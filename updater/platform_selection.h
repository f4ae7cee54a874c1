#pragma once
// Choosing the artefact of a release manifest that suits this build.
//
//  - single-platform manifest: its one artefact, whatever the platform or target;
//  - per-platform manifest with a target: the entry whose key equals the target,
//    else "the platform `<target>` was not found in the response `platforms` object";
//  - per-platform manifest without a target: the first present of
//    `<os>-<arch>-<kind>` (only when the kind is known) and `<os>-<arch>`, else
//    "None of the fallback platforms `["windows-x86_64-nsis", "windows-x86_64"]` were
//    found in the response `platforms` object".
// Keys are compared exactly, case included.

#include <optional>
#include <string>
#include <vector>

#include "support/result.h"
#include "updater/build_facts.h"
#include "updater/release_manifest.h"

namespace orvane::updater {

std::vector<std::string> FallbackPlatformKeys(const BuildFacts& facts);

Result<PlatformEntry> SelectPlatformEntry(const ReleaseManifest& manifest, const std::optional<std::string>& target,
                                          const BuildFacts& facts);

}  // namespace orvane::updater
