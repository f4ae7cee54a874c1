#pragma once
// How many link openers a web view may cause: a page may have at most
// kMaxOpenersInFlight openers running at once and start at most
// kMaxOpenersPerSecond within any one second. A call beyond either bound is
// refused with kTooManyOpensText and starts nothing. Every `open` call counts,
// whether the page called the command itself or the link script did for a
// `_blank` link.
//
// Thread-safe: slots are taken by the command handler and given back from the
// child watch's thread when an opener ends.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane::shell {

// Openers of one web view running at once. An opener normally ends within a
// moment (xdg-open hands the address to the running browser and goes); one that
// has to start the browser, or a program named by `with`, may stay until the
// browser ends, so a few may linger for as long as the user browses. Sixteen
// leaves room for those and for a page that opens a handful of links in one go,
// and keeps a page that calls `open` thousands of times at sixteen processes.
inline constexpr std::size_t kMaxOpenersInFlight = 16;

// Openers one web view may start within any one second (kOpenerWindow). A
// person clicking links starts one or two a second; a page that opens a few
// links at once (an "open all" button, a sign-in that opens mail) a handful.
// Ten a second lets those through unchanged, while a script that keeps calling
// gets ten browser tabs a second, not hundreds.
inline constexpr std::size_t kMaxOpenersPerSecond = 10;
inline constexpr std::chrono::milliseconds kOpenerWindow{1000};

// The refusal of an `open` call beyond either bound.
inline constexpr std::string_view kTooManyOpensText = "too many links are being opened; try again";

// The bounds an OpenerLimiter applies; the program uses the constants above.
struct OpenerLimits {
  std::size_t in_flight = kMaxOpenersInFlight;
  std::size_t per_window = kMaxOpenersPerSecond;
  std::chrono::steady_clock::duration window = kOpenerWindow;
};

class OpenerLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // The clock the window is measured on; tests give one they move by hand.
  using Now = std::function<Clock::time_point()>;

  using Limits = OpenerLimits;

  explicit OpenerLimiter(Limits limits = {}, Now now = &Clock::now);

  // Takes a slot for one opener of the web view `webview`: false, and nothing
  // taken, when it already has `in_flight` openers running or has started
  // `per_window` within the last `window`. A slot taken counts as a start for
  // the window whatever becomes of it.
  bool TryStart(const std::string& webview);

  // The opener of a slot taken by TryStart has ended (or could not be started):
  // the slot is free again.
  void Finished(const std::string& webview);

  // Openers of `webview` running now (slots taken and not finished).
  std::size_t InFlight(const std::string& webview) const;

 private:
  struct View {
    std::size_t in_flight = 0;
    std::deque<Clock::time_point> starts;  // within the window, oldest first; at most per_window
  };
  // REQUIRES: mutex_ held. Forgets the starts that left the window at `now`.
  static void ForgetOld(View& view, Clock::time_point now, Clock::duration window);

  const Limits limits_;
  const Now now_;
  mutable std::mutex mutex_;
  // By web view label; a label is dropped once it has nothing running and
  // nothing in the window, so the map holds only the web views that open now.
  std::map<std::string, View, std::less<>> views_;  // guarded by mutex_
};

}  // namespace orvane::shell
