/*
 * Keeps two independent records and turns each reported event into an action for the caller to
 * carry out. Process ends are judged by last_reload_ and crash_page_pending_; failed loads move
 * state_ from online to waiting to retrying and back, with failed_attempts_ setting the delay. The
 * two meet in OnCommitted, which clears the pending crash page and, for a network document, the
 * offline state as well.
 */
#include "engine/policy/page_recovery.h"

#include <nlohmann/json.hpp>

#include "engine/policy/recovery_pages_html.h"
#include "support/script_template.h"
#include "support/url/url.h"

namespace orvane::engine {

PageRecovery::PageRecovery(const std::string& home_url) : PageRecovery(home_url, Timing{}) {}

PageRecovery::PageRecovery(const std::string& home_url, Timing timing) : timing_(timing) { SetHomeIfUnset(home_url); }

// The first non-empty address settles the home, even one that does not parse or is not http(s).
// After "about:blank", home_origin_ stays empty, and a later https address is ignored.
void PageRecovery::SetHomeIfUnset(const std::string& home_url) {
  if (home_set_ || home_url.empty()) return;
  home_set_ = true;
  auto home = url::Url::Parse(home_url);
  if (home && (home->scheme() == "https" || home->scheme() == "http")) {
    home_origin_ = home->origin();
    home_host_ = home->hostname();
  }
}

bool PageRecovery::IsHomeOrigin(const std::string& address) const {
  if (home_origin_.empty()) return false;
  auto parsed = url::Url::Parse(address);
  return parsed && parsed->origin() == home_origin_;
}

// With the default timing, 0, 1 and 4 failures give 1, 2 and 16 s; 5 failures double to 32 s,
// which is returned as 30 s. The loop stops at the cap, so a long outage cannot overflow the
// duration.
PageRecovery::Clock::duration PageRecovery::NextRetryDelay() const {
  Clock::duration delay = timing_.first_retry;
  for (int i = 0; i < failed_attempts_ && delay < timing_.retry_cap; ++i) delay *= 2;
  return delay < timing_.retry_cap ? delay : timing_.retry_cap;
}

PageRecovery::CrashAction PageRecovery::OnProcessEnded(ProcessEnd how, Clock::time_point now) {
  if (how == ProcessEnd::kEndedByApi) return CrashAction::kNone;
  // The crash page's own process ended before it showed: the engine cannot
  // keep a process alive, and asking again would only repeat this.
  if (crash_page_pending_) return CrashAction::kNone;
  // The window is measured from the last reload, not from the last process end, and its edge is
  // outside: an end exactly 30 s after the reload reloads again.
  if (last_reload_ && now - *last_reload_ < timing_.crash_window) {
    crash_page_pending_ = true;
    return CrashAction::kShowCrashPage;
  }
  last_reload_ = now;
  return CrashAction::kReload;
}

PageRecovery::FailureAction PageRecovery::OnMainFrameLoadFailed(const std::string& address, LoadError error) {
  FailureAction action;
  if (error == LoadError::kCancelled) {
    // A retry that was replaced or stopped before it could fail: the offline
    // page still shows, so wait and try again.
    if (state_ == State::kRetrying) {
      action.retry_in = NextRetryDelay();
      action.url = offline_url_;
      action.host = home_host_;
      ++failed_attempts_;
      state_ = State::kWaiting;
    }
    return action;
  }
  if ((error != LoadError::kNetwork && error != LoadError::kTls) || !IsHomeOrigin(address)) {
    // The view went somewhere else: the engine's own error page, no retries.
    state_ = State::kOnline;
    failed_attempts_ = 0;
    return action;
  }
  action.show_offline_page = true;
  // The delay is read before the count goes up, so the first failure waits first_retry and not
  // twice that.
  action.retry_in = NextRetryDelay();
  action.url = address;
  action.host = home_host_;
  ++failed_attempts_;
  offline_url_ = address;
  state_ = State::kWaiting;
  return action;
}

std::optional<std::string> PageRecovery::OnRetryDue() {
  if (state_ != State::kWaiting) return std::nullopt;
  state_ = State::kRetrying;
  return offline_url_;
}

std::optional<std::string> PageRecovery::OnNetworkAvailable() {
  if (state_ != State::kWaiting) return std::nullopt;
  // The count restarts, so if this load fails too, the next wait is first_retry. Leaving kWaiting
  // makes a timer that still fires get nothing from OnRetryDue, which prevents a second load.
  failed_attempts_ = 0;
  state_ = State::kRetrying;
  return offline_url_;
}

void PageRecovery::OnCommitted(bool own_page) {
  crash_page_pending_ = false;
  // The offline page commits while the view is waiting; counting that as success would end the
  // retries.
  if (own_page) return;
  state_ = State::kOnline;
  failed_attempts_ = 0;
}

Result<std::string> OfflinePageHtml(const std::string& host, int retry_seconds) {
  script_template::TemplateValues values;
  values.Json("facts", nlohmann::json{{"host", host}, {"retrySeconds", retry_seconds}});
  return script_template::RenderTemplate(std::string_view(embedded::kOfflinePageHtml, embedded::kOfflinePageHtml_size),
                                         values);
}

std::string CrashPageHtml() { return std::string(embedded::kCrashPageHtml, embedded::kCrashPageHtml_size); }

}  // namespace orvane::engine
