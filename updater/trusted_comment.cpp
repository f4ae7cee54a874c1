#include "updater/trusted_comment.h"

#include "support/semver.h"

namespace orvane::updater {
namespace {

constexpr std::string_view kVersionField = "version:";
constexpr std::string_view kSeparators = "\t ";

Result<semver::Version> ReadVersion(std::string_view text) {
  const std::size_t first = text.find_first_not_of('v');
  return semver::Version::Parse(first == std::string_view::npos ? std::string_view() : text.substr(first));
}

}  // namespace

std::vector<std::string_view> TrustedCommentVersions(std::string_view comment) {
  std::vector<std::string_view> versions;
  std::size_t at = 0;
  while (at < comment.size()) {
    const std::size_t start = comment.find_first_not_of(kSeparators, at);
    if (start == std::string_view::npos) break;
    std::size_t end = comment.find_first_of(kSeparators, start);
    if (end == std::string_view::npos) end = comment.size();
    const std::string_view field = comment.substr(start, end - start);
    if (field.starts_with(kVersionField)) versions.push_back(field.substr(kVersionField.size()));
    at = end;
  }
  return versions;
}

Status CheckTrustedCommentVersion(std::string_view comment, std::string_view release_version) {
  const std::vector<std::string_view> versions = TrustedCommentVersions(comment);
  if (versions.empty()) return Ok();
  if (versions.size() > 1) return Error("the signature's trusted comment names more than one version");
  const std::string_view named = versions.front();
  Result<semver::Version> signed_version = ReadVersion(named);
  if (!signed_version.ok()) {
    return Error("the signature's trusted comment names an invalid version: " + std::string(named));
  }
  Result<semver::Version> release = ReadVersion(release_version);
  if (!release.ok() || signed_version->ToString() != release->ToString()) {
    return Error("the signature's trusted comment names version " + signed_version->ToString() +
                 ", but the release is version " + std::string(release_version));
  }
  return Ok();
}

}  // namespace orvane::updater
