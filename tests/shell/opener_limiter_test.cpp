/*
 * Scripted starts and ends run against an OpenerLimiter on a fake clock, and each answer is
 * compared with the one the table expects. A row gets its own limiter, whose clock is a lambda
 * reading a local `now`, so time moves only when the test sets it. With default limits the rows
 * meet two separate bounds: ten starts per second and sixteen openers running at once, both
 * counted per view. The second test sets smaller limits to show that the bounds come from them.
 */
#include "shell/opener_limiter.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::shell {
namespace {

using Clock = OpenerLimiter::Clock;
using std::chrono::milliseconds;

// One step of a case: at `ms` on the fake clock, `view` starts an opener
// (expecting `granted`) or one of its openers ends.
struct Step {
  int ms;
  enum { kStart, kEnd } op;
  const char* view;
  bool granted = true;  // for kStart
  // All repeats share one expected answer, so a row that crosses a bound needs a separate step for
  // the refused call.
  int times = 1;        // the same step, repeated
};

struct LimiterCase {
  const char* name;
  std::vector<Step> steps;
  const char* view;  // and its openers in flight after the last step
  std::size_t in_flight;
};

TEST(OpenerLimiterTest, BoundsOpenersInFlightAndPerSecondPerWebView) {
  using S = Step;
  // Worked example, the row of starts spread over time: at 1200 the five starts from 0 have left
  // the window, so five more pass. At 1500 the window holds those from 600 and 1200, ten in all,
  // and refuses although only 15 of 16 slots are taken.
  const std::vector<LimiterCase> cases = {
      {"ten starts within a second pass, the eleventh is refused",
       {{0, S::kStart, "main", true, 9}, {999, S::kStart, "main", true}, {999, S::kStart, "main", false}},
       "main",
       10},
      {"a start leaves the window one second after it was made",
       {{0, S::kStart, "main", true, 10},
        {500, S::kEnd, "main", true, 10},
        {999, S::kStart, "main", false},
        {1000, S::kStart, "main", true, 10},
        {1001, S::kStart, "main", false}},
       "main",
       10},
      {"starts spread over time pass while fewer than ten fall in any second",
       {{0, S::kStart, "main", true, 5},
        {600, S::kStart, "main", true, 5},
        {1200, S::kStart, "main", true, 5},
        {1500, S::kStart, "main", false}},
       "main",
       15},
      {"sixteen running openers refuse the next one however slow the starts",
       {{0, S::kStart, "main", true, 10}, {5000, S::kStart, "main", true, 6}, {60000, S::kStart, "main", false}},
       "main",
       16},
      {"an ended opener frees its slot",
       {{0, S::kStart, "main", true, 10},
        {5000, S::kStart, "main", true, 6},
        {6000, S::kEnd, "main"},
        {6000, S::kStart, "main", true},
        {6000, S::kStart, "main", false}},
       "main",
       16},
      {"an ended opener's start still counts for its second",
       {{0, S::kStart, "main", true, 10}, {10, S::kEnd, "main", true, 10}, {20, S::kStart, "main", false}},
       "main",
       0},
      {"a refused call takes nothing",
       {{0, S::kStart, "main", true, 10},
        {100, S::kEnd, "main", true, 10},
        {500, S::kStart, "main", false, 1000},
        {1000, S::kStart, "main", true, 10}},
       "main",
       10},
      {"web views are counted apart",
       {{0, S::kStart, "main", true, 10},
        {0, S::kStart, "main", false},
        {0, S::kStart, "other", true, 10},
        {0, S::kStart, "other", false}},
       "other",
       10},
      {"an end without a start changes nothing",
       {{0, S::kEnd, "main", true, 3}, {0, S::kStart, "main", true, 10}, {0, S::kStart, "main", false}},
       "main",
       10},
      {"a web view that opened before starts again once all is over",
       {{0, S::kStart, "main", true, 10}, {100, S::kEnd, "main", true, 10}, {5000, S::kStart, "main", true, 10}},
       "main",
       10},
  };
  for (const LimiterCase& c : cases) {
    // Must outlive the limiter, whose clock lambda holds a reference to it.
    Clock::time_point now{};
    OpenerLimiter limiter({}, [&now] { return now; });
    int index = 0;
    for (const Step& step : c.steps) {
      // Step times count from the clock's epoch, not from the step before, so a row must list them
      // in non-decreasing order.
      now = Clock::time_point{} + milliseconds(step.ms);
      for (int i = 0; i < step.times; ++i) {
        if (step.op == Step::kStart) {
          EXPECT_EQ(limiter.TryStart(step.view), step.granted) << c.name << ", step " << index << ", repeat " << i;
        } else {
          // An end returns nothing to check; its effect shows in later starts and in the final
          // count.
          limiter.Finished(step.view);
        }
      }
      ++index;
    }
    EXPECT_EQ(limiter.InFlight(c.view), c.in_flight) << c.name;
  }
}

TEST(OpenerLimiterTest, TheBoundsAreThoseOfTheLimits) {
  Clock::time_point now{};
  OpenerLimiter limiter({.in_flight = 2, .per_window = 3, .window = milliseconds(50)}, [&now] { return now; });
  EXPECT_TRUE(limiter.TryStart("main"));
  EXPECT_TRUE(limiter.TryStart("main"));
  EXPECT_FALSE(limiter.TryStart("main"));  // two running
  limiter.Finished("main");
  // Passes only because the refused call above was not counted: had it been, the window would
  // already hold three.
  EXPECT_TRUE(limiter.TryStart("main"));
  limiter.Finished("main");
  EXPECT_FALSE(limiter.TryStart("main"));  // three within the window
  // The three granted starts were made at time zero and leave the window at exactly 50 ms. One
  // opener is still running, one below the bound of two.
  now += milliseconds(50);
  EXPECT_TRUE(limiter.TryStart("main"));
}

}  // namespace
}  // namespace orvane::shell
