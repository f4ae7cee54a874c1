/*
 * Checks what is decided when a page asks for a permission, mostly through one table. Each row
 * fills a fresh store with earlier answers, passes the origin, the requested kind and the
 * foreign-frame flag to the decision, and compares the verdict with allow, ask or deny. Two
 * further tests cover what surrounds that decision: which stored kinds and prompt text belong to a
 * request, and which state a page reads when it queries a permission by name. All of them use the
 * same list of origins that may prompt, but no store is shared, so no answer carries over between
 * tests.
 */
#include "engine/policy/permission_policy.h"

#include <gtest/gtest.h>

namespace orvane::engine {
namespace {

constexpr char kApp[] = "https://app.orvane.test";
constexpr char kOwn[] = "bridge://localhost";
const std::vector<std::string> kPromptOrigins = {kApp, kOwn};

using K = engine::PermissionRequestKind;
using V = engine::PermissionVerdict;

// An answer put in the store before the decision. It holds a PermissionKind, the unit the store
// keeps, and not a PermissionRequestKind, because one request can depend on two stored answers:
// camera and microphone together take two entries.
struct Remembered {
  const char* origin;
  engine::PermissionKind kind;
  bool allowed;
};

struct PolicyCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and made of letters,
  // digits or underscores, as GoogleTest demands.
  const char* name;
  std::string origin;
  K kind;
  // When true the expected verdict is a denial even with an allow on file, as the
  // ForeignFrameInThePageIsDenied row shows.
  bool foreign_frames;
  std::vector<Remembered> remembered;
  V expected;
};

class PermissionPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PermissionPolicyTest, Decides) {
  const PolicyCase& c = GetParam();
  engine::PermissionStore store;
  // A lost answer would silently turn the row into another case: RememberedAllow without its entry
  // would be judged like WebAppIsAskedFirst. Hence the row stops here on failure.
  for (const Remembered& r : c.remembered) ASSERT_TRUE(store.Remember(r.origin, r.kind, r.allowed));
  engine::PermissionDecision d = engine::DecidePermission({c.origin, c.kind, c.foreign_frames}, kPromptOrigins, store);
  EXPECT_EQ(d.verdict, c.expected) << d.reason;
  // A reason is required for an allow or an ask as well, not just for a denial.
  EXPECT_FALSE(d.reason.empty());
}

// Neighbouring rows mostly differ in one input, so a failure points at one rule. Origin and
// foreign frames outweigh stored answers. For camera and microphone together, one allow with the
// other unanswered gives ask, two allows give allow, and an allow with a deny gives deny. Device
// labels never lead to a question here: they are allowed with a stored camera allow and denied
// with an empty store.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionPolicyTest,
    ::testing::Values(
        PolicyCase{"WebAppIsAskedFirst", kApp, K::kNotifications, false, {}, V::kAsk},
        PolicyCase{"OwnOriginIsAskedFirst", kOwn, K::kGeolocation, false, {}, V::kAsk},
        PolicyCase{"OtherOriginIsDenied", "https://elsewhere.test", K::kNotifications, false, {}, V::kDeny},
        PolicyCase{"OtherOriginIsDeniedEvenWithAnAnswerOnFile",
                   "https://elsewhere.test",
                   K::kCamera,
                   false,
                   {{"https://elsewhere.test", engine::PermissionKind::kCamera, true}},
                   V::kDeny},
        PolicyCase{"SamePortlessHostOverHttpIsAnotherOrigin",
                   "http://app.orvane.test",
                   K::kNotifications,
                   false,
                   {},
                   V::kDeny},
        PolicyCase{"OpaqueOriginIsDenied", "", K::kNotifications, false, {}, V::kDeny},
        PolicyCase{"ForeignFrameInThePageIsDenied",
                   kApp,
                   K::kNotifications,
                   true,
                   {{kApp, engine::PermissionKind::kNotifications, true}},
                   V::kDeny},
        PolicyCase{"RememberedAllow",
                   kApp,
                   K::kNotifications,
                   false,
                   {{kApp, engine::PermissionKind::kNotifications, true}},
                   V::kAllow},
        PolicyCase{"RememberedDeny",
                   kApp,
                   K::kNotifications,
                   false,
                   {{kApp, engine::PermissionKind::kNotifications, false}},
                   V::kDeny},
        PolicyCase{"AnswerOfAnotherOriginDoesNotCount",
                   kApp,
                   K::kNotifications,
                   false,
                   {{kOwn, engine::PermissionKind::kNotifications, true}},
                   V::kAsk},
        PolicyCase{"AnswerOfAnotherKindDoesNotCount",
                   kApp,
                   K::kCamera,
                   false,
                   {{kApp, engine::PermissionKind::kMicrophone, true}},
                   V::kAsk},
        PolicyCase{"CameraAndMicrophoneNeedBoth",
                   kApp,
                   K::kCameraAndMicrophone,
                   false,
                   {{kApp, engine::PermissionKind::kCamera, true}},
                   V::kAsk},
        PolicyCase{"CameraAndMicrophoneAllowedWhenBothAre",
                   kApp,
                   K::kCameraAndMicrophone,
                   false,
                   {{kApp, engine::PermissionKind::kCamera, true}, {kApp, engine::PermissionKind::kMicrophone, true}},
                   V::kAllow},
        PolicyCase{"CameraAndMicrophoneDeniedWhenOneIs",
                   kApp,
                   K::kCameraAndMicrophone,
                   false,
                   {{kApp, engine::PermissionKind::kCamera, true}, {kApp, engine::PermissionKind::kMicrophone, false}},
                   V::kDeny},
        PolicyCase{"DeviceLabelsFollowAnAllowedCamera",
                   kApp,
                   K::kDeviceInfo,
                   false,
                   {{kApp, engine::PermissionKind::kCamera, true}},
                   V::kAllow},
        PolicyCase{"DeviceLabelsWithoutCameraOrMicrophoneAreDenied", kApp, K::kDeviceInfo, false, {}, V::kDeny},
        PolicyCase{"PointerLockNeedsNoPrompt", kApp, K::kPointerLock, false, {}, V::kAllow},
        PolicyCase{"PointerLockOfOtherOriginIsDenied", "https://elsewhere.test", K::kPointerLock, false, {}, V::kDeny},
        PolicyCase{"EncryptedMediaIsDenied", kApp, K::kMediaKeySystem, false, {}, V::kDeny},
        PolicyCase{"StorageAccessIsDenied", kApp, K::kWebsiteDataAccess, false, {}, V::kDeny},
        PolicyCase{"UnknownRequestIsDenied", kApp, K::kOther, false, {}, V::kDeny},
        PolicyCase{"ClipboardReadIsAsked", kApp, K::kClipboardRead, false, {}, V::kAsk},
        PolicyCase{"ScreenCaptureIsAsked", kOwn, K::kScreenCapture, false, {}, V::kAsk}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

// A kind that is asked about needs a place to keep the answer and words for the question; a new
// prompting kind belongs in the first list.
TEST(PermissionPolicyKindsTest, EveryAskedKindIsRememberedAndNamed) {
  for (K kind : {K::kNotifications, K::kCamera, K::kMicrophone, K::kCameraAndMicrophone, K::kGeolocation,
                 K::kClipboardRead, K::kScreenCapture}) {
    EXPECT_FALSE(engine::StoredKinds(kind).empty());
    // The six characters include the space, so the text can directly follow the name of whoever is
    // asking.
    EXPECT_EQ(engine::PermissionPromptText(kind).substr(0, 6), "wants ");
  }
  EXPECT_EQ(engine::PermissionPromptText(K::kCameraAndMicrophone), "wants to use your camera and microphone");
  EXPECT_EQ(engine::PermissionPromptText(K::kNotifications), "wants to show notifications");
  // The table settles these kinds without asking, so they have no answer of their own to store.
  // Device labels still depend on the camera's answer, though their own list is empty.
  for (K kind : {K::kDeviceInfo, K::kPointerLock, K::kMediaKeySystem, K::kWebsiteDataAccess, K::kOther}) {
    EXPECT_TRUE(engine::StoredKinds(kind).empty());
  }
}

TEST(PermissionQueryStateTest, AnswersFromTheStoreForOriginsThatMayAsk) {
  engine::PermissionStore store;
  ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kNotifications, true));
  ASSERT_TRUE(store.Remember(kApp, engine::PermissionKind::kGeolocation, false));
  // Takes the store by reference and defaults to a page without foreign frames, so each line below
  // shows only what it varies.
  auto q = [&](std::string_view name, const std::string& origin, bool foreign = false) {
    return engine::PermissionQueryState(name, origin, foreign, kPromptOrigins, store);
  };
  EXPECT_EQ(q("notifications", kApp), "granted");
  EXPECT_EQ(q("geolocation", kApp), "denied");
  EXPECT_EQ(q("camera", kApp), "prompt");
  // An origin that may not prompt reads "denied" and not "prompt", which agrees with the verdict
  // its request would get.
  EXPECT_EQ(q("notifications", "https://elsewhere.test"), "denied");
  // The stored allow that gave "granted" above is overruled by the foreign frame.
  EXPECT_EQ(q("notifications", kApp, true), "denied");
  // No value means the name is not answered at all, which is different from "denied".
  EXPECT_EQ(q("midi", kApp), std::nullopt);
  EXPECT_EQ(q("screen-capture", kApp), std::nullopt);
  EXPECT_EQ(q("multiple-downloads", kApp), std::nullopt);  // the host's own kind, not a Permissions API name
}

}  // namespace
}  // namespace orvane::engine
