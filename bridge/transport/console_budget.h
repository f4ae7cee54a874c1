#pragma once
// How many console lines the host may write into the pages of one web view:
// a bucket of kBurst lines that refills at kPerSecond lines a second. A page
// that posts malformed messages in a loop gets a few lines, not one per
// message. Thread-safe.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace orvane::bridge {

class ConsoleBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kBurst = 20;
  static constexpr double kPerSecond = 2;

  // Takes one line for `webview_label` at `now`; false when none is left.
  bool Take(std::string_view webview_label, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double lines = kBurst;
    Clock::time_point updated;
  };
  std::mutex mutex_;
  std::map<std::string, Bucket, std::less<>> buckets_;  // guarded by mutex_
};

}  // namespace orvane::bridge
