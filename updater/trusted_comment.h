#pragma once
// The release version a signature's trusted comment names, and the rule that
// binds it to the release the manifest offers.
//
// minisign writes the trusted comment as fields separated by tabs
// ("timestamp:1700000000<TAB>file:setup.zip<TAB>hashed"); older releases of it, and
// comments given with `-t`, separate them by blanks. Either separator is read here,
// runs of them count as one. The release script adds a field "version:<version>"
// (scripts/sign-release). The comment is covered by the global signature, so once
// the signature verified, its version is the signer's word: a validly signed older
// artefact cannot be passed off as a newer release.
//
// The rule: a comment without a version field is accepted (signatures made without
// the release script, as before); a comment with one must name exactly one version,
// which must equal the release's version (semantic versions, compared in normal
// form after leading 'v' characters, as the manifest's version is read).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace orvane::updater {

// The values of every "version:" field of `comment`, in order (empty: none).
std::vector<std::string_view> TrustedCommentVersions(std::string_view comment);

// Ok when the comment names no version or names `release_version`; otherwise one of
//   "the signature's trusted comment names version <v>, but the release is version <r>"
//   "the signature's trusted comment names more than one version"
//   "the signature's trusted comment names an invalid version: <v>"
Status CheckTrustedCommentVersion(std::string_view comment, std::string_view release_version);

}  // namespace orvane::updater
