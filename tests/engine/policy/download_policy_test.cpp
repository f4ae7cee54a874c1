/*
 * Checks when a page's download is allowed, refused or put to the user, and which finished rows
 * leave the download list to make room. The gate remembers origins that have already had a
 * download, so a verdict depends on the calls before it; each case therefore runs its steps in
 * order against one gate. Answers the user gave earlier come from a separate permission store,
 * which is passed in on each call. The row tests need no such state, as the function gets the
 * whole list every time.
 */
#include "engine/policy/download_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvane::engine {
namespace {

constexpr char kApp[] = "https://app.orvane.test";
constexpr char kOwn[] = "bridge://localhost";
constexpr char kOther[] = "https://elsewhere.test";
// Only these origins may be asked about. kOther is left out on purpose, so its automatic downloads
// after the first are refused rather than asked about.
const std::vector<std::string> kPromptOrigins = {kApp, kOwn};

using V = PermissionVerdict;

// The two defaulted fields come last so that most rows can stop after the verdict. Their order
// differs from the gate's request, where the foreign-frame flag stands before the gesture.
struct Step {
  std::string origin;
  bool user_gesture;
  V expected;
  bool foreign_frames = false;
  std::size_t in_flight = 0;
};

struct GateCase {
  const char* name;
  std::vector<std::pair<std::string, std::map<std::string, bool>>>
      remembered;           // origin -> {"multiple-downloads": allowed}
  std::vector<Step> steps;  // one web view, in order
};

class DownloadGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(DownloadGateTest, Decides) {
  const GateCase& c = GetParam();
  PermissionStore store;
  // The answers are stored before the first step. The kind must be a name that
  // PermissionKindFromName knows, since its result is dereferenced directly.
  for (const auto& [origin, kinds] : c.remembered) {
    for (const auto& [kind, allowed] : kinds) {
      ASSERT_TRUE(store.Remember(origin, *PermissionKindFromName(kind), allowed));
    }
  }
  // One gate serves the whole case; a new one per step would make every download count as the
  // first of its origin.
  DownloadGate gate;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    PermissionDecision d =
        gate.Decide({s.origin, s.foreign_frames, s.user_gesture, s.in_flight}, kPromptOrigins, store);
    EXPECT_EQ(d.verdict, s.expected) << "step " << i << ": " << d.reason;
    EXPECT_FALSE(d.reason.empty());
  }
}

const std::map<std::string, bool> kAllowed = {{"multiple-downloads", true}};
const std::map<std::string, bool> kDenied = {{"multiple-downloads", false}};

// The first download of an origin passes even with a remembered refusal, which takes effect from
// the second automatic one. A remembered permission helps neither an origin outside the prompt
// list nor a page with foreign frames. The in-flight limit comes before all of these: at
// kMaxDownloadsInFlight even a user's own download is refused, and at one less it is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadGateTest,
    ::testing::Values(
        GateCase{"FirstIsFreeThenAutomaticOnesAsk",
                 {},
                 {{kApp, false, V::kAllow}, {kApp, false, V::kAsk}, {kApp, false, V::kAsk}}},
        GateCase{"UserStartedOnesNeverAsk",
                 {},
                 {{kApp, true, V::kAllow}, {kApp, true, V::kAllow}, {kApp, false, V::kAsk}, {kApp, true, V::kAllow}}},
        GateCase{"FirstIsCountedPerOrigin",
                 {},
                 {{kApp, false, V::kAllow}, {kOwn, false, V::kAllow}, {kOwn, false, V::kAsk}}},
        GateCase{
            "RememberedAllowLetsThemThrough", {{kApp, kAllowed}}, {{kApp, false, V::kAllow}, {kApp, false, V::kAllow}}},
        GateCase{"RememberedDenyRefusesThem", {{kApp, kDenied}}, {{kApp, false, V::kAllow}, {kApp, false, V::kDeny}}},
        GateCase{"RememberedDenyStillLetsTheUserDownload",
                 {{kApp, kDenied}},
                 {{kApp, false, V::kAllow}, {kApp, true, V::kAllow}}},
        GateCase{"AnOriginThatMayNotAskIsRefusedUnasked",
                 {{kOther, kAllowed}},
                 {{kOther, false, V::kAllow}, {kOther, false, V::kDeny}, {kOther, true, V::kAllow}}},
        GateCase{"AnOpaqueOriginIsRefusedUnasked", {}, {{"", false, V::kAllow}, {"", false, V::kDeny}}},
        GateCase{"AForeignFrameMakesThemUnattributable",
                 {{kApp, kAllowed}},
                 {{kApp, false, V::kAllow}, {kApp, false, V::kDeny, true}}},
        GateCase{"TooManyInFlightAreRefusedWhatever",
                 {{kApp, kAllowed}},
                 {{kApp, true, V::kDeny, false, kMaxDownloadsInFlight},
                  {kApp, true, V::kAllow, false, kMaxDownloadsInFlight - 1},
                  {kApp, true, V::kDeny, false, kMaxDownloadsInFlight}}}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST(DownloadGateTest, ForgetsOnlyTheOldestCountedOrigin) {
  PermissionStore store;
  DownloadGate gate;
  auto origin = [](std::size_t i) { return "https://o" + std::to_string(i) + ".test"; };
  // Every origin made here may be asked about, so a counted one answers kAsk; outside the list it
  // would answer kDeny.
  const std::vector<std::string> all = [&] {
    std::vector<std::string> v;
    for (std::size_t i = 0; i <= kMaxCountedOrigins; ++i) v.push_back(origin(i));
    return v;
  }();
  // The bound is inclusive, which gives kMaxCountedOrigins + 1 origins, one more than the gate
  // keeps, so origin(0) is dropped.
  for (std::size_t i = 0; i <= kMaxCountedOrigins; ++i) {
    EXPECT_EQ(gate.Decide({origin(i), false, false, 0}, all, store).verdict, V::kAllow) << i;
  }
  // The newest origins are still counted; the oldest one fell out.
  EXPECT_EQ(gate.Decide({origin(kMaxCountedOrigins), false, false, 0}, all, store).verdict, V::kAsk);
  EXPECT_EQ(gate.Decide({origin(1), false, false, 0}, all, store).verdict, V::kAsk);
  // This check comes last because it counts origin(0) anew, which could push out another origin.
  EXPECT_EQ(gate.Decide({origin(0), false, false, 0}, all, store).verdict, V::kAllow);
}

TEST(DownloadGateTest, AnAnswerGivenLaterDecidesTheNextOnes) {
  PermissionStore store;
  DownloadGate gate;
  EXPECT_EQ(gate.Decide({kApp, false, false, 0}, kPromptOrigins, store).verdict, V::kAllow);
  EXPECT_EQ(gate.Decide({kApp, false, false, 1}, kPromptOrigins, store).verdict, V::kAsk);
  // The same gate is kept while the store changes, which shows that the store is consulted at each
  // decision and that a later answer replaces the earlier one.
  ASSERT_TRUE(store.Remember(kApp, PermissionKind::kMultipleDownloads, false));
  EXPECT_EQ(gate.Decide({kApp, false, false, 0}, kPromptOrigins, store).verdict, V::kDeny);
  ASSERT_TRUE(store.Remember(kApp, PermissionKind::kMultipleDownloads, true));
  EXPECT_EQ(gate.Decide({kApp, false, false, 0}, kPromptOrigins, store).verdict, V::kAllow);
}

// The position in finished is the row's index, and drop lists such indexes in ascending order.
struct RowsCase {
  const char* name;
  std::vector<bool> finished;  // oldest first
  std::size_t bound;
  std::vector<std::size_t> drop;
};

class RowsToDropTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(RowsToDropTest, DropsTheOldestFinishedOnes) {
  const RowsCase& c = GetParam();
  EXPECT_EQ(RowsToDrop(c.finished, c.bound), c.drop);
}

// Room is made for one row still to be added. With 5 rows and a bound of 3, three must go to leave
// 2, so 0, 1 and 3 are dropped and the running row 2 is skipped. When too few rows are finished,
// the list stays over the bound.
INSTANTIATE_TEST_SUITE_P(Cases, RowsToDropTest,
                         ::testing::Values(RowsCase{"RoomLeft", {true, false}, 3, {}},
                                           RowsCase{"FullDropsTheOldestFinished", {false, true, true}, 3, {1}},
                                           RowsCase{"RunningRowsStay", {false, false, false}, 3, {}},
                                           RowsCase{
                                               "OverfullDropsEnough", {true, true, false, true, true}, 3, {0, 1, 3}},
                                           RowsCase{"NotEnoughFinished", {false, true, false, false}, 2, {1}},
                                           RowsCase{"EmptyBar", {}, 1, {}}),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return info.param.name; });

TEST(RowsToDropTest, AFloodOfFinishedRowsKeepsTheBound) {
  std::vector<bool> rows;
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::size_t> drop = RowsToDrop(rows);
    // Erasing from the highest index down keeps the remaining indexes valid, since an erase shifts
    // only the rows behind it.
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) rows.erase(rows.begin() + static_cast<long>(*it));
    rows.push_back(true);
    ASSERT_LE(rows.size(), kMaxDownloadRows);
  }
  // The list must end up full, not merely within the bound, so no more rows are dropped than
  // needed.
  EXPECT_EQ(rows.size(), kMaxDownloadRows);
}

}  // namespace
}  // namespace orvane::engine
