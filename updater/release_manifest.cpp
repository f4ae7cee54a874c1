/*
 * Converts parsed JSON into a ReleaseManifest, checking types, URLs, dates and the version on the
 * way. The object and array forms are both read into the same Fields structure, and Finish then
 * decides between a per-platform and a single-artefact manifest. Because reading comes before that
 * decision, a malformed member fails the conversion even if the chosen form would not use it. The
 * first error ends the work and is returned.
 */
#include "updater/release_manifest.h"

#include <nlohmann/json.hpp>

#include "support/json_fields.h"
#include "updater/url_text.h"

namespace orvane::updater {
namespace {

using nlohmann::json;
namespace jf = json_fields;

constexpr char kManifestName[] = "struct ReleaseManifest";

Result<semver::Version> ReadVersion(const json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::string text, jf::ReadString(value));
  // Drops all leading `v` characters, so `v1.3.0` and `vv1.3.0` both give `1.3.0`. Text made up of
  // nothing else, or empty text, reaches the parser as an empty string, since substr with npos
  // would throw.
  const std::size_t first = text.find_first_not_of('v');
  return semver::Version::Parse(first == std::string::npos ? std::string_view() : std::string_view(text).substr(first));
}

Result<std::optional<rfc3339::DateTime>> ReadDate(const json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::optional<std::string> text, jf::ReadOptionalString(value));
  // No text means no date, which is a success; text that is present but does not parse is an
  // error.
  if (!text) return std::optional<rfc3339::DateTime>();
  auto date = rfc3339::Parse(*text);
  if (!date.ok()) return Error("invalid value for `pub_date`: " + date.message());
  return std::optional<rfc3339::DateTime>(*date);
}

Result<std::string> ReadUrl(const json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::string text, jf::ReadString(value));
  ORVANE_ASSIGN_OR_RETURN(UrlText url, ParseUrl(text));
  // The normalised form is kept, not the text as it stood in the manifest.
  return std::move(url.href);
}

Result<std::optional<std::string>> ReadOptionalUrl(const json& value) {
  // Null counts as an absent URL, so a manifest may spell out `url` without using it.
  if (value.is_null()) return std::optional<std::string>();
  ORVANE_ASSIGN_OR_RETURN(std::string href, ReadUrl(value));
  return std::optional<std::string>(std::move(href));
}

Result<PlatformEntry> ReadPlatformEntry(const json& value) {
  if (!value.is_object()) return jf::InvalidType(value, "struct PlatformEntry");
  PlatformEntry entry;
  ORVANE_ASSIGN_OR_RETURN(const json* url, jf::FindField(value, "url"));
  // A null pointer means the member is absent. The URL is handled completely before the signature,
  // so an entry lacking both is reported as missing `url`.
  if (url == nullptr) return jf::MissingField("url");
  ORVANE_ASSIGN_OR_RETURN(entry.url, ReadUrl(*url));
  ORVANE_ASSIGN_OR_RETURN(const json* signature, jf::FindField(value, "signature"));
  if (signature == nullptr) return jf::MissingField("signature");
  ORVANE_ASSIGN_OR_RETURN(entry.signature, jf::ReadString(*signature));
  return entry;
}

Result<std::optional<PlatformMap>> ReadPlatforms(const json& value) {
  // Null gives no map at all, which lets Finish go on to the single-artefact form; an empty object
  // gives an empty map and still selects the per-platform form.
  if (value.is_null()) return std::optional<PlatformMap>();
  if (!value.is_object()) return jf::InvalidType(value, "a map");
  PlatformMap platforms;
  for (const auto& [key, entry_value] : value.items()) {
    // One bad entry rejects the whole manifest, even if it belongs to a platform other than the
    // running one.
    ORVANE_ASSIGN_OR_RETURN(PlatformEntry entry, ReadPlatformEntry(entry_value));
    platforms.insert_or_assign(key, std::move(entry));
  }
  return std::optional<PlatformMap>(std::move(platforms));
}

// The members as read, before the form is decided.
struct Fields {
  // An empty optional stands for a member that was absent, or null where the reader accepts null;
  // Finish does not tell the two apart.
  std::optional<semver::Version> version;
  std::optional<std::string> notes;
  std::optional<rfc3339::DateTime> pub_date;
  std::optional<PlatformMap> platforms;
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

Result<ReleaseManifest> Finish(Fields fields) {
  if (!fields.version) return jf::MissingField("version");
  ReleaseManifest manifest;
  manifest.version = std::move(*fields.version);
  manifest.notes = std::move(fields.notes);
  manifest.pub_date = fields.pub_date;
  // Platforms take precedence: when a map is present, a top-level `url` and `signature` are
  // ignored, and their absence is no error.
  if (fields.platforms) {
    manifest.artefacts = std::move(*fields.platforms);
    return manifest;
  }
  // Both are required only here, in the single-artefact form, and `url` is reported first when
  // both are absent.
  if (!fields.url) return Error("the `url` field was not set on the updater response");
  if (!fields.signature) return Error("the `signature` field was not set on the updater response");
  manifest.artefacts = PlatformEntry{std::move(*fields.url), std::move(*fields.signature)};
  return manifest;
}

Result<ReleaseManifest> ConvertObject(const json& object) {
  Fields fields;
  for (const auto& [key, value] : object.items()) {
    if (key == "version" || key == "name") {
      // `name` is another spelling of `version`. A JSON object holds a key once, so this catches a
      // manifest that gives both, even with equal values.
      if (fields.version) return jf::DuplicateField("version");
      ORVANE_ASSIGN_OR_RETURN(fields.version, ReadVersion(value));
    } else if (key == "notes") {
      ORVANE_ASSIGN_OR_RETURN(fields.notes, jf::ReadOptionalString(value));
    } else if (key == "pub_date") {
      ORVANE_ASSIGN_OR_RETURN(fields.pub_date, ReadDate(value));
    } else if (key == "platforms") {
      ORVANE_ASSIGN_OR_RETURN(fields.platforms, ReadPlatforms(value));
    } else if (key == "url") {
      ORVANE_ASSIGN_OR_RETURN(fields.url, ReadOptionalUrl(value));
    } else if (key == "signature") {
      // Keys that match none of these names are skipped, so additional members do no harm.
      ORVANE_ASSIGN_OR_RETURN(fields.signature, jf::ReadOptionalString(value));
    }
  }
  return Finish(std::move(fields));
}

Result<ReleaseManifest> ConvertArray(const json& array) {
  const std::string expected = std::string(kManifestName) + " with 6 elements";
  // The length is checked before any indexing. Positions carry the meaning here, so an unused
  // member still needs its place, for example null for `platforms`.
  if (array.size() != 6) return jf::InvalidLength(array.size(), expected);
  Fields fields;
  ORVANE_ASSIGN_OR_RETURN(fields.version, ReadVersion(array[0]));
  ORVANE_ASSIGN_OR_RETURN(fields.notes, jf::ReadOptionalString(array[1]));
  ORVANE_ASSIGN_OR_RETURN(fields.pub_date, ReadDate(array[2]));
  ORVANE_ASSIGN_OR_RETURN(fields.platforms, ReadPlatforms(array[3]));
  ORVANE_ASSIGN_OR_RETURN(fields.url, ReadOptionalUrl(array[4]));
  ORVANE_ASSIGN_OR_RETURN(fields.signature, jf::ReadOptionalString(array[5]));
  return Finish(std::move(fields));
}

}  // namespace

// Other JSON values, such as a string or null, are rejected with the expected type named in the
// error.
Result<ReleaseManifest> ConvertReleaseManifest(const json& value) {
  if (value.is_object()) return ConvertObject(value);
  if (value.is_array()) return ConvertArray(value);
  return jf::InvalidType(value, kManifestName);
}

}  // namespace orvane::updater
