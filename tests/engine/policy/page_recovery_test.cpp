/*
 * Checks the decisions taken when a page's web process ends or its home address can't be loaded,
 * and the two built-in pages shown then. The object under test starts no timers and loads nothing:
 * the tests report events to it, and compare the action, delay or address it returns. Its state
 * runs from one call to the next, so the order of calls matters: a failure arms a retry, a due
 * timer uses it up, and a commit of a real page clears it. Crash tests pass in their own times, so
 * no test has to wait.
 */
#include "engine/policy/page_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::engine {
namespace {

using namespace std::chrono_literals;
using Recovery = engine::PageRecovery;
using End = Recovery::ProcessEnd;
using Action = Recovery::CrashAction;
using LoadError = Recovery::LoadError;

constexpr char kHome[] = "https://app.orvane.test/home";

// ---- Web process ended ----

struct CrashStep {
  // Only kEnd steps use the three fields below; the two commit kinds merely report which sort of
  // page came up.
  enum Kind { kEnd, kOwnPageCommitted, kPageCommitted } kind = kEnd;
  End how = End::kCrashed;
  std::chrono::seconds at{0};  // since the first step
  Action expected = Action::kNone;
};

struct CrashCase {
  const char* name;
  std::vector<CrashStep> steps;
};

// GoogleTest finds this function by argument type and prints the case name with it; without it a
// failing parameter would be shown as raw bytes.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class CrashSequenceTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashSequenceTest, AnswersEachEnd) {
  // One object lives through all steps, since the answer to a crash depends on the crashes and
  // commits before it.
  Recovery recovery(kHome);
  const Recovery::Clock::time_point start{};  // a fixed origin: only differences matter
  int i = 0;
  for (const CrashStep& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (step.kind) {
      case CrashStep::kEnd:
        EXPECT_EQ(recovery.OnProcessEnded(step.how, start + step.at), step.expected);
        break;
      case CrashStep::kOwnPageCommitted:
        // True stands for a page of the program's own, such as the crash or offline page; false
        // stands for a page from the web.
        recovery.OnCommitted(true);
        break;
      case CrashStep::kPageCommitted:
        recovery.OnCommitted(false);
        break;
    }
  }
}

const CrashStep kCommitPage{CrashStep::kPageCommitted};
const CrashStep kCommitOwn{CrashStep::kOwnPageCommitted};

// The window is 30 seconds with its end left out: a crash at 29 s shows the crash page, one at 30
// s reloads. It is measured from the latest crash, so after the reload at 30 s a crash at 35 s is
// only 5 s later and shows the crash page. Once that page was asked for but never committed,
// further crashes get no action, which ends the loop; after it has committed, the next quick crash
// shows it again.
INSTANTIATE_TEST_SUITE_P(
    PageRecovery, CrashSequenceTest,
    ::testing::Values(CrashCase{"FirstCrashReloads", {{CrashStep::kEnd, End::kCrashed, 0s, Action::kReload}}},
                      CrashCase{"MemoryLimitIsACrash",
                                {{CrashStep::kEnd, End::kExceededMemoryLimit, 0s, Action::kReload}}},
                      CrashCase{"EndByApiIsNoCrash",
                                {{CrashStep::kEnd, End::kEndedByApi, 0s, Action::kNone},
                                 {CrashStep::kEnd, End::kEndedByApi, 1s, Action::kNone},
                                 // Ends asked for through the API do not count towards a second crash.
                                 {CrashStep::kEnd, End::kCrashed, 2s, Action::kReload}}},
                      CrashCase{"SecondCrashSoonShowsCrashPage",
                                {{CrashStep::kEnd, End::kCrashed, 0s, Action::kReload},
                                 kCommitPage,
                                 {CrashStep::kEnd, End::kCrashed, 5s, Action::kShowCrashPage}}},
                      CrashCase{"SecondCrashJustInsideWindow",
                                {{CrashStep::kEnd, End::kCrashed, 0s, Action::kReload},
                                 kCommitPage,
                                 {CrashStep::kEnd, End::kCrashed, 29s, Action::kShowCrashPage}}},
                      CrashCase{"SecondCrashLaterReloadsAgain",
                                {{CrashStep::kEnd, End::kCrashed, 0s, Action::kReload},
                                 kCommitPage,
                                 {CrashStep::kEnd, End::kCrashed, 30s, Action::kReload},
                                 kCommitPage,
                                 {CrashStep::kEnd, End::kCrashed, 35s, Action::kShowCrashPage}}},
                      CrashCase{"CrashPageThatNeverShowsDoesNotLoop",
                                {{CrashStep::kEnd, End::kCrashed, 0s, Action::kReload},
                                 {CrashStep::kEnd, End::kCrashed, 1s, Action::kShowCrashPage},
                                 {CrashStep::kEnd, End::kCrashed, 2s, Action::kNone},
                                 {CrashStep::kEnd, End::kCrashed, 3s, Action::kNone}}},
                      CrashCase{"CrashAfterReloadFromCrashPageShowsItAgain",
                                {{CrashStep::kEnd, End::kCrashed, 0s, Action::kReload},
                                 {CrashStep::kEnd, End::kCrashed, 1s, Action::kShowCrashPage},
                                 kCommitOwn,
                                 // The user pressed "Reload"; the page died again at once.
                                 {CrashStep::kEnd, End::kCrashed, 4s, Action::kShowCrashPage}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Home origin unreachable ----

// Seconds the retry timer is armed with after each failure.
std::vector<long> FailRepeatedly(Recovery& recovery, int times, const std::string& url = kHome) {
  std::vector<long> delays;
  for (int i = 0; i < times; ++i) {
    Recovery::FailureAction a = recovery.OnMainFrameLoadFailed(url, LoadError::kNetwork);
    EXPECT_TRUE(a.show_offline_page);
    EXPECT_TRUE(a.retry_in.has_value());
    // The ASSERT macros can't be used in a function that returns a value, so a missing delay is
    // recorded above and the loop left here, before the empty optional is read.
    if (!a.retry_in) return delays;
    delays.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(*a.retry_in).count()));
    // This uses up the waiting retry, as a fired timer would, so the next pass counts as that
    // retry failing.
    EXPECT_EQ(recovery.OnRetryDue(), std::optional<std::string>(url));
  }
  return delays;
}

TEST(PageRecoveryTest, RetryDelaysDoubleUpToTheCap) {
  Recovery recovery(kHome);
  // Doubling 16 would give 32, so the cap of 30 applies from the sixth failure on.
  EXPECT_EQ(FailRepeatedly(recovery, 8), (std::vector<long>{1, 2, 4, 8, 16, 30, 30, 30}));
}

TEST(PageRecoveryTest, RetryDelaysFollowTheTiming) {
  Recovery recovery(kHome, {.crash_window = 30s, .first_retry = 3s, .retry_cap = 10s});
  // The delays come from the given timing: 3, then 6, then 12 cut to the cap of 10.
  EXPECT_EQ(FailRepeatedly(recovery, 4), (std::vector<long>{3, 6, 10, 10}));
}

// The offline field is the single expectation for three results: the page is shown, a retry is
// armed, and the object reports itself offline.
struct FailureCase {
  const char* name;
  std::string home;
  std::string failed;
  LoadError error;
  bool offline;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureKindTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureKindTest, ShowsTheOfflinePageOnlyForTheHomeHostNotAnswering) {
  const FailureCase& c = GetParam();
  Recovery recovery(c.home);
  Recovery::FailureAction a = recovery.OnMainFrameLoadFailed(c.failed, c.error);
  EXPECT_EQ(a.show_offline_page, c.offline);
  EXPECT_EQ(a.retry_in.has_value(), c.offline);
  EXPECT_EQ(recovery.Offline(), c.offline);
  // The address is expected exactly as it failed, with its port, path and query, while the host is
  // the bare name even where the port was written out.
  if (c.offline) {
    EXPECT_EQ(a.url, c.failed);
    EXPECT_EQ(a.host, "app.orvane.test");
  }
}

// The failed address must share scheme, host and port with the home address; the path doesn't
// matter. Port 443 written out equals the https default, whereas 8443, plain http and a subdomain
// each make another origin. Network and TLS errors count as the host not answering, but a
// cancelled load does not while online. A home on the bridge scheme, or none at all, never leads
// to the offline page.
INSTANTIATE_TEST_SUITE_P(
    PageRecovery, FailureKindTest,
    ::testing::Values(
        FailureCase{"HomeNetworkError", kHome, kHome, LoadError::kNetwork, true},
        FailureCase{"HomeTlsError", kHome, kHome, LoadError::kTls, true},
        FailureCase{"OtherPageOfTheHomeOrigin", kHome, "https://app.orvane.test/settings?x=1#y", LoadError::kNetwork,
                    true},
        FailureCase{"DefaultPortWrittenOut", kHome, "https://app.orvane.test:443/home", LoadError::kNetwork, true},
        FailureCase{"HomeCancelled", kHome, kHome, LoadError::kCancelled, false},
        FailureCase{"HomeOtherError", kHome, kHome, LoadError::kOther, false},
        FailureCase{"OtherHost", kHome, "https://example.org/", LoadError::kNetwork, false},
        FailureCase{"SubdomainIsAnotherOrigin", kHome, "https://www.app.orvane.test/home", LoadError::kNetwork, false},
        FailureCase{"OtherPort", kHome, "https://app.orvane.test:8443/home", LoadError::kNetwork, false},
        FailureCase{"PlainHttpIsAnotherOrigin", kHome, "http://app.orvane.test/home", LoadError::kNetwork, false},
        FailureCase{"NotAUrl", kHome, "not a url", LoadError::kNetwork, false},
        FailureCase{"HomeOfOwnOrigin", "bridge://localhost/", "bridge://localhost/", LoadError::kNetwork, false},
        FailureCase{"NoHome", "", kHome, LoadError::kNetwork, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageRecoveryTest, RetriesOnlyWhileWaiting) {
  Recovery recovery(kHome);
  EXPECT_EQ(recovery.OnRetryDue(), std::nullopt) << "online: nothing to retry";
  EXPECT_EQ(recovery.OnNetworkAvailable(), std::nullopt);
  (void)recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork);
  // The first call hands out the address and marks the retry as running, so the calls after it get
  // nothing until a load fails again.
  EXPECT_EQ(recovery.OnRetryDue(), std::optional<std::string>(kHome));
  // The retry is under way: neither a late timer nor the network monitor starts another.
  EXPECT_EQ(recovery.OnRetryDue(), std::nullopt);
  EXPECT_EQ(recovery.OnNetworkAvailable(), std::nullopt);
}

TEST(PageRecoveryTest, NetworkBackRetriesAtOnceAndStartsTheDelaysAgain) {
  Recovery recovery(kHome);
  // The four failures use up the delays 1, 2, 4 and 8.
  FailRepeatedly(recovery, 4);  // next delay would be 16 s
  Recovery::FailureAction a = recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork);
  EXPECT_EQ(a.retry_in, std::optional<Recovery::Clock::duration>(16s));
  // Unlike a due timer, which keeps the doubling going, a returning network sets the next delay
  // back to 1 s.
  EXPECT_EQ(recovery.OnNetworkAvailable(), std::optional<std::string>(kHome));
  a = recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork);
  EXPECT_EQ(a.retry_in, std::optional<Recovery::Clock::duration>(1s));
}

TEST(PageRecoveryTest, RealCommitEndsTheOfflineState) {
  Recovery recovery(kHome);
  // The helper ends with its retry under way, so one more failure is reported below to have a
  // retry waiting when the offline page commits.
  FailRepeatedly(recovery, 3);
  (void)recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork);
  // The offline page commits like any other page; if that ended the offline state, the retries
  // would stop as soon as it appeared.
  recovery.OnCommitted(true);  // the offline page itself
  EXPECT_TRUE(recovery.Offline());
  EXPECT_EQ(recovery.OnRetryDue(), std::optional<std::string>(kHome));
  recovery.OnCommitted(false);  // the web app answered
  EXPECT_FALSE(recovery.Offline());
  EXPECT_EQ(recovery.OnRetryDue(), std::nullopt) << "a timer left over must not reload the page";
  EXPECT_EQ(recovery.OnNetworkAvailable(), std::nullopt);
  // A later outage starts the delays from the first again.
  EXPECT_EQ(FailRepeatedly(recovery, 2), (std::vector<long>{1, 2}));
}

TEST(PageRecoveryTest, CancelledRetryWaitsAgainWithoutANewPage) {
  Recovery recovery(kHome);
  (void)recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork);
  ASSERT_TRUE(recovery.OnRetryDue());
  // The same error does nothing while online. Here it ends a running retry, so a new wait has to
  // be armed or the offline page would stay for good; the delay goes on from 1 s to 2 s.
  Recovery::FailureAction a = recovery.OnMainFrameLoadFailed(kHome, LoadError::kCancelled);
  EXPECT_FALSE(a.show_offline_page) << "the offline page is still there";
  EXPECT_EQ(a.retry_in, std::optional<Recovery::Clock::duration>(2s));
  EXPECT_EQ(recovery.OnRetryDue(), std::optional<std::string>(kHome));
}

TEST(PageRecoveryTest, GoingElsewhereWhileOfflineStopsRetrying) {
  Recovery recovery(kHome);
  (void)recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork);
  ASSERT_TRUE(recovery.OnRetryDue());
  // A failure on another origin shows that the user has left the home pages. The pending state is
  // dropped, so that a late timer can't pull the window back to the home address.
  Recovery::FailureAction a = recovery.OnMainFrameLoadFailed("https://example.org/", LoadError::kNetwork);
  EXPECT_FALSE(a.show_offline_page);
  EXPECT_FALSE(a.retry_in);
  EXPECT_FALSE(recovery.Offline());
  EXPECT_EQ(recovery.OnRetryDue(), std::nullopt);
}

TEST(PageRecoveryTest, RetriesTheAddressThatFailedLast) {
  Recovery recovery(kHome);
  (void)recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork);
  ASSERT_TRUE(recovery.OnRetryDue());
  (void)recovery.OnMainFrameLoadFailed("https://app.orvane.test/inbox", LoadError::kNetwork);
  // The retry goes to the latest failed address, not to the home address nor to the one that first
  // caused the offline state.
  EXPECT_EQ(recovery.OnRetryDue(), std::optional<std::string>("https://app.orvane.test/inbox"));
}

TEST(PageRecoveryTest, HomeIsTheFirstAddressGiven) {
  Recovery recovery("");
  EXPECT_FALSE(recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork).show_offline_page)
      << "no home yet: no offline page";
  // The first call after an empty start fixes the home, and the second leaves it unchanged. That
  // is why the next failure, on example.org, shows nothing while the one on kHome does.
  recovery.SetHomeIfUnset(kHome);
  recovery.SetHomeIfUnset("https://example.org/");  // a later navigation is not the home
  EXPECT_FALSE(recovery.OnMainFrameLoadFailed("https://example.org/", LoadError::kNetwork).show_offline_page);
  EXPECT_TRUE(recovery.OnMainFrameLoadFailed(kHome, LoadError::kNetwork).show_offline_page);
}

// ---- The pages ----

TEST(PageRecoveryPagesTest, OfflinePageNamesTheHostAsDataOnly) {
  // The host is written into a script on the page, so a closing script tag inside it must not come
  // through intact, or the rest would be read as page content.
  const std::string hostile = "x</script><script>alert(1)</script>";
  Result<std::string> html = engine::OfflinePageHtml(hostile, 4);
  ASSERT_TRUE(html) << html.message();
  EXPECT_EQ(html->find("</script><script>alert(1)"), std::string::npos) << *html;
  // A leftover marker would mean that a placeholder of the template was not filled in.
  EXPECT_EQ(html->find("__TEMPLATE_"), std::string::npos);
  EXPECT_NE(html->find("\"retrySeconds\":4"), std::string::npos) << *html;
  EXPECT_NE(html->find("#eb5a36"), std::string::npos) << "the product's mark colour";
}

TEST(PageRecoveryPagesTest, CrashPageHasAReloadButtonThatNeedsNoBridge) {
  const std::string html = engine::CrashPageHtml();
  EXPECT_NE(html.find(">Reload</button>"), std::string::npos);
  EXPECT_NE(html.find("location.reload()"), std::string::npos);
  // The page must work with no link to the program: its button reloads by plain page script. The
  // check for "ipc" covers the whole text, so even a word containing those letters would fail it.
  EXPECT_EQ(html.find("__BRIDGE"), std::string::npos);
  EXPECT_EQ(html.find("ipc"), std::string::npos);
}

}  // namespace
}  // namespace orvane::engine
