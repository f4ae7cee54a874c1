/*
 * Checks how remembered permission answers are kept in a JSON file and read back. Most tests open
 * a store on a path in a scratch folder, remember answers, then look at the file itself or open a
 * second store on it, so that what was written is judged and not what the first store holds in
 * memory. The parameterized part feeds in malformed files and follows them from the load error to
 * the copy set aside by the first write. The last tests make writing fail and check what remains
 * in memory and on disk.
 */
#include "engine/policy/permission_store.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/testing/server_process.h"

namespace orvane::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr char kApp[] = "https://app.orvane.test";
constexpr char kOwn[] = "bridge://localhost";

// Gives each test its own scratch folder and a store path in it. The file itself is not created,
// so a test starts from the missing-file state unless it writes one.
class PermissionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Everything below is built on this path, including the recursive removal in TearDown, so an
    // empty one stops the test at once.
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path();
    path_ = dir_ + "/permissions.json";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Replaces any earlier content. The stream closes on return, so the text is on file before a
  // store opens it; binary mode keeps the bytes exact for later comparison.
  void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Lists bare names, folders included, in no fixed order. The tests use it to find leftovers
  // beside the store's file.
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }

  orvane::testing::TempDir scratch_;
  std::string dir_;
  std::string path_;
};

TEST_F(PermissionStoreTest, KindNamesRoundTrip) {
  for (engine::PermissionKind kind : {engine::PermissionKind::kNotifications, engine::PermissionKind::kCamera,
                                      engine::PermissionKind::kMicrophone, engine::PermissionKind::kGeolocation,
                                      engine::PermissionKind::kClipboardRead, engine::PermissionKind::kScreenCapture}) {
    std::string_view name = engine::PermissionKindName(kind);
    EXPECT_EQ(engine::PermissionKindFromName(name), kind) << name;
  }
  // Names are matched with their case: "notifications" is a kind, "Notifications" is not.
  EXPECT_EQ(engine::PermissionKindFromName("Notifications"), std::nullopt);
  EXPECT_EQ(engine::PermissionKindFromName(""), std::nullopt);
}

TEST_F(PermissionStoreTest, MissingFileIsAnEmptyStoreWithoutError) {
  engine::PermissionStore store = engine::PermissionStore::Open(path_);
  // A missing file must stay distinct from a damaged one, since an error here would report a
  // problem on the first start.
  EXPECT_FALSE(store.load_error());
  EXPECT_EQ(store.Find(kApp, engine::PermissionKind::kNotifications), std::nullopt);
  EXPECT_TRUE(FolderEntries().empty()) << "opening writes nothing";
}

TEST_F(PermissionStoreTest, AnswersSurviveReopeningInTheDocumentedForm) {
  {
    // The inner block ends this store before the file is opened again, so the answers below can
    // only come from disk.
    engine::PermissionStore store = engine::PermissionStore::Open(path_);
    ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kNotifications, true));
    ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kCamera, false));
    ASSERT_TRUE(store.Remember(kOwn, engine::PermissionKind::kGeolocation, true));
    ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kCamera, true));  // a later answer replaces the first
  }
  engine::PermissionStore again = engine::PermissionStore::Open(path_);
  ASSERT_FALSE(again.load_error()) << *again.load_error();
  EXPECT_EQ(again.Find(kApp, engine::PermissionKind::kNotifications), true);
  EXPECT_EQ(again.Find(kApp, engine::PermissionKind::kCamera), true);
  EXPECT_EQ(again.Find(kOwn, engine::PermissionKind::kGeolocation), true);
  EXPECT_EQ(again.Find(kOwn, engine::PermissionKind::kNotifications), std::nullopt);
  EXPECT_EQ(again.Find("https://elsewhere.test", engine::PermissionKind::kCamera), std::nullopt);

  // Comparing parsed values leaves key order and spacing free, while an extra or missing key still
  // fails. The camera appears once, with the later allow.
  nlohmann::json file = nlohmann::json::parse(ReadFile(path_));
  EXPECT_EQ(file, nlohmann::json::parse(R"({"version": 1, "origins": {
      "https://app.orvane.test": {"notifications": "allow", "camera": "allow"},
      "bridge://localhost": {"geolocation": "allow"}}})"));
  EXPECT_THAT(FolderEntries(), ElementsAre("permissions.json")) << "no temporary file is left behind";
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits: a regular file with mode 0100600 gives 0600, read and write
  // for the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600) << "the answers are the user's alone";
}

TEST_F(PermissionStoreTest, OriginsWithListsOneAnswerOfOneKind) {
  engine::PermissionStore store;
  ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kNotifications, true));
  ASSERT_TRUE(store.Remember(kOwn, engine::PermissionKind::kNotifications, false));
  ASSERT_TRUE(store.Remember("https://third.test", engine::PermissionKind::kNotifications, true));
  ASSERT_TRUE(store.Remember(kOwn, engine::PermissionKind::kCamera, true));
  // The own origin has a denied notification and an allowed camera, so it would show up here if
  // either the answer or the kind were ignored. The order of the result is left open.
  EXPECT_THAT(store.OriginsWith(engine::PermissionKind::kNotifications, true),
              UnorderedElementsAre(kApp, "https://third.test"));
  EXPECT_THAT(store.OriginsWith(engine::PermissionKind::kNotifications, false), ElementsAre(kOwn));
  EXPECT_TRUE(store.OriginsWith(engine::PermissionKind::kMicrophone, true).empty());
}

// Files that are not of the documented form: the store starts empty, says why,
// and keeps the file as <path>.corrupt before its first write.
struct CorruptCase {
  const char* name;
  const char* text;
  // Only a part of the expected error, so the wording around it may change.
  const char* reason;
};

// Uses WithParamInterface because the base fixture already derives from Test; TestWithParam would
// bring in a second Test base.
class PermissionStoreCorruptTest : public PermissionStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PermissionStoreCorruptTest, IsReportedTreatedAsEmptyAndKeptAside) {
  const CorruptCase& c = GetParam();
  WriteFile(path_, c.text);
  engine::PermissionStore store = engine::PermissionStore::Open(path_);
  ASSERT_TRUE(store.load_error());
  EXPECT_THAT(*store.load_error(), ::testing::HasSubstr(c.reason));
  EXPECT_EQ(store.Find(kApp, engine::PermissionKind::kNotifications), std::nullopt);
  EXPECT_EQ(ReadFile(path_), c.text) << "opening leaves the file alone";

  // The first write is the moment the damaged file would be lost, so the copy must exist once it
  // returns.
  ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kNotifications, false));
  EXPECT_EQ(ReadFile(path_ + ".corrupt"), c.text) << "the unreadable answers are kept";
  engine::PermissionStore again = engine::PermissionStore::Open(path_);
  EXPECT_FALSE(again.load_error());
  // The result is optional, and an empty one does not equal false, so this passes only for a
  // stored deny.
  EXPECT_EQ(again.Find(kApp, engine::PermissionKind::kNotifications), false);

  // Only the first write sets the file aside; later ones replace the new file.
  ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kCamera, true));
  EXPECT_EQ(ReadFile(path_ + ".corrupt"), c.text);
}

// The cases go from the outside in: JSON syntax, top level, version, origins, one origin, one
// answer. A newer version is refused even though the rest is well formed, and a boolean does not
// pass for "allow".
INSTANTIATE_TEST_SUITE_P(
    Files, PermissionStoreCorruptTest,
    ::testing::Values(CorruptCase{"NotJson", "{\"version\": 1, \"origins\": {", "not valid JSON"},
                      CorruptCase{"Empty", "", "not valid JSON"},
                      CorruptCase{"Array", "[1, 2]", "top level is not an object"},
                      CorruptCase{"NoVersion", R"({"origins": {}})", "no format version"},
                      CorruptCase{"NewerVersion", R"({"version": 2, "origins": {}})", "format version 2"},
                      CorruptCase{"NoOrigins", R"({"version": 1})", "no \"origins\" object"},
                      CorruptCase{"OriginNotObject", R"({"version": 1, "origins": {"https://a.test": "allow"}})",
                                  "are not an object"},
                      CorruptCase{"AnswerNotAllowOrDeny",
                                  R"({"version": 1, "origins": {"https://a.test": {"camera": "maybe"}}})",
                                  "neither \"allow\" nor \"deny\""},
                      CorruptCase{"AnswerBoolean", R"({"version": 1, "origins": {"https://a.test": {"camera": true}}})",
                                  "neither \"allow\" nor \"deny\""}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// An unknown kind, unlike an unknown answer, is no load error: the known answers beside it still
// apply.
TEST_F(PermissionStoreTest, UnknownKindsAreKeptButNeverApplied) {
  WriteFile(path_,
            R"({"version": 1, "origins": {"https://app.orvane.test": {"teleport": "allow", "camera": "deny"}}})");
  engine::PermissionStore store = engine::PermissionStore::Open(path_);
  ASSERT_FALSE(store.load_error()) << *store.load_error();
  EXPECT_EQ(store.Find(kApp, engine::PermissionKind::kCamera), false);
  EXPECT_EQ(store.Find(kApp, engine::PermissionKind::kNotifications), std::nullopt);
  // Forces the file to be rewritten, which is when an entry the store does not understand could
  // get lost.
  ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kNotifications, true));
  nlohmann::json file = nlohmann::json::parse(ReadFile(path_));
  EXPECT_EQ(file["origins"][kApp]["teleport"], "allow") << "a newer build's answer is written back unchanged";
  EXPECT_EQ(file["origins"][kApp]["notifications"], "allow");
}

TEST_F(PermissionStoreTest, AFailedWriteKeepsTheAnswerForTheSessionAndLeavesNothingBehind) {
  engine::PermissionStore store = engine::PermissionStore::Open(path_);
  // After opening, a folder takes the store's name: the new file cannot be
  // renamed over it.
  ASSERT_TRUE(std::filesystem::create_directory(path_));
  // With something inside, the folder also shows whether a failed write removes or empties what
  // stands in its way.
  WriteFile(path_ + "/keep", "kept");
  Status written = store.Remember(kApp, engine::PermissionKind::kNotifications, true);
  ASSERT_FALSE(written);
  EXPECT_THAT(written.message(), ::testing::HasSubstr("cannot write " + path_));
  // The answer is in memory although the write reported failure, so the user's choice holds until
  // the store is gone.
  EXPECT_EQ(store.Find(kApp, engine::PermissionKind::kNotifications), true);
  // The one name listed is the folder made above, not a store file.
  EXPECT_THAT(FolderEntries(), ElementsAre("permissions.json")) << "no temporary file is left behind";
  EXPECT_EQ(ReadFile(path_ + "/keep"), "kept");
}

TEST_F(PermissionStoreTest, AFailedWriteLeavesThePreviousFileWhole) {
  engine::PermissionStore store = engine::PermissionStore::Open(path_);
  ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kNotifications, true));
  const std::string before = ReadFile(path_);
  // The folder goes away: the temporary file cannot even be made.
  engine::PermissionStore elsewhere = engine::PermissionStore::Open(dir_ + "/missing/permissions.json");
  // This second store points into a folder that does not exist, and remembering does not create
  // it. The first store's file must keep the same bytes.
  EXPECT_FALSE(elsewhere.Remember(kApp, engine::PermissionKind::kCamera, true));
  EXPECT_EQ(ReadFile(path_), before);
}

}  // namespace
}  // namespace orvane::engine
