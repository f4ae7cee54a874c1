#pragma once
// The release manifest an update endpoint answers with, and its conversion from JSON.
//
// Accepted forms: a JSON object, or a JSON array of six elements taken in the
// order version, notes, pub_date, platforms, url, signature. Object members:
//   version (or name; both is "duplicate field `version`")  string, required;
//           leading `v` characters are dropped before the semantic version is read
//   notes      string or null
//   pub_date   string (RFC 3339) or null; a bad date is
//              "invalid value for `pub_date`: <date parser's text>"
//   platforms  object of platform key -> {url, signature}, or null
//   url, signature  strings or null; required (not null) when platforms is absent:
//              "the `url` field was not set on the updater response" and the same for `signature`
// Unknown members are ignored. Other faults carry the JSON reader's, the version
// parser's or the URL parser's text.

#include <map>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "support/result.h"
#include "support/rfc3339.h"
#include "support/semver.h"

namespace orvane::updater {

struct PlatformEntry {
  std::string url;        // absolute URL of the artefact, normalised
  std::string signature;  // base64 of the minisign signature file

  bool operator==(const PlatformEntry&) const = default;
};

using PlatformMap = std::map<std::string, PlatformEntry>;

struct ReleaseManifest {
  semver::Version version;
  std::optional<std::string> notes;
  std::optional<rfc3339::DateTime> pub_date;
  // Single-platform form (one artefact for every platform) or per-platform form.
  std::variant<PlatformEntry, PlatformMap> artefacts;
};

Result<ReleaseManifest> ConvertReleaseManifest(const nlohmann::json& value);

}  // namespace orvane::updater
