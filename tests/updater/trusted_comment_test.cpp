#include "updater/trusted_comment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::updater {
namespace {

TEST(TrustedCommentTest, TheVersionFieldDecidesWhetherTheArtefactIsTheRelease) {
  struct Case {
    const char* comment;
    const char* release;
    const char* outcome;  // "ok" or the error text
  };
  const Case cases[] = {
      // minisign's own fields, tab-separated, and the release script's version.
      {"timestamp:1700000000\tfile:setup.zip\thashed\tversion:1.4.0", "1.4.0", "ok"},
      // Blank-separated (older minisign, or `-t` by hand), runs of separators.
      {"timestamp:1700000000 file:setup.zip  version:1.4.0 ", "1.4.0", "ok"},
      {"version:v1.4.0", "1.4.0", "ok"},
      {"version:1.4.0-beta.2+build.7", "1.4.0-beta.2+build.7", "ok"},
      // No version field: accepted as before.
      {"timestamp:1700000000\tfile:setup.zip\thashed", "1.4.0", "ok"},
      {"", "1.4.0", "ok"},
      {"file:version:1.3.0", "1.4.0", "ok"},  // a field's value, not a version field
      // Another version: refused.
      {"timestamp:1700000000\tfile:setup.zip\thashed\tversion:1.3.0", "1.4.0",
       "the signature's trusted comment names version 1.3.0, but the release is version 1.4.0"},
      {"version:1.4.0+other", "1.4.0",
       "the signature's trusted comment names version 1.4.0+other, but the release is version 1.4.0"},
      {"version:1.4.0-rc.1", "1.4.0",
       "the signature's trusted comment names version 1.4.0-rc.1, but the release is version 1.4.0"},
      {"version:1.4.0 version:1.4.0", "1.4.0", "the signature's trusted comment names more than one version"},
      {"version:1.3.0\tversion:1.4.0", "1.4.0", "the signature's trusted comment names more than one version"},
      {"version:", "1.4.0", "the signature's trusted comment names an invalid version: "},
      {"version:one", "1.4.0", "the signature's trusted comment names an invalid version: one"},
      {"Version:1.3.0", "1.4.0", "ok"},  // field names are compared exactly
  };
  for (const Case& c : cases) {
    const Status status = CheckTrustedCommentVersion(c.comment, c.release);
    EXPECT_EQ(status.ok() ? std::string("ok") : status.message(), c.outcome) << '"' << c.comment << '"';
  }
}

TEST(TrustedCommentTest, ListsEveryVersionFieldInOrder) {
  EXPECT_EQ(TrustedCommentVersions("a version:1 b\tversion:2"), (std::vector<std::string_view>{"1", "2"}));
  EXPECT_TRUE(TrustedCommentVersions("timestamp:1\tfile:x").empty());
}

}  // namespace
}  // namespace orvane::updater
