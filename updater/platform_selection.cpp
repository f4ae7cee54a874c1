/*
 * Picks one artefact from a release manifest, returning the single entry directly or looking up
 * keys in the platform map. An explicit target is tried alone; without one, the keys from
 * FallbackPlatformKeys are tried in order.
 */
#include "updater/platform_selection.h"

namespace orvane::updater {

std::vector<std::string> FallbackPlatformKeys(const BuildFacts& facts) {
  std::vector<std::string> keys;
  const std::string base = facts.os + "-" + facts.arch;
  // The more specific key goes first because the caller takes the first match: a build with a
  // known bundle type prefers its own entry over the general one.
  if (facts.bundle_type) keys.push_back(base + "-" + std::string(config::BundleTypeName(*facts.bundle_type)));
  keys.push_back(base);
  return keys;
}

Result<PlatformEntry> SelectPlatformEntry(const ReleaseManifest& manifest, const std::optional<std::string>& target,
                                          const BuildFacts& facts) {
  if (const auto* single = std::get_if<PlatformEntry>(&manifest.artefacts)) return *single;
  const auto& platforms = std::get<PlatformMap>(manifest.artefacts);
  if (target) {
    const auto found = platforms.find(*target);
    if (found == platforms.end()) {
      // A missing target is an error even if an entry for this build exists, so the caller does
      // not get an artefact it did not ask for.
      return Error("the platform `" + *target + "` was not found in the response `platforms` object");
    }
    return found->second;
  }
  const std::vector<std::string> keys = FallbackPlatformKeys(facts);
  for (const auto& key : keys) {
    if (const auto found = platforms.find(key); found != platforms.end()) return found->second;
  }
  // Writes the tried keys as a quoted list for the error text, in the order they were tried.
  std::string list = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) list += ", ";
    list += "\"" + keys[i] + "\"";
  }
  list += "]";
  return Error("None of the fallback platforms `" + list + "` were found in the response `platforms` object");
}

}  // namespace orvane::updater
