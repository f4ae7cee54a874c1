#pragma once
// What a web view does when its page cannot be shown: the web process that
// renders it ended, or the main document of the view's home origin could not be
// loaded because the host did not answer. The engine hooks
// (engine/webkit/page_recovery_webkit.cpp) report what happened and carry out the
// answer; every decision is made here. Main thread only; the time is passed in.
//
// Web process ended (crashed, killed, over its memory limit):
//   1. the first end reloads the page;
//   2. an end within `crash_window` of that reload shows the crash page (our
//      own page with a "Reload" button) instead of reloading again;
//   3. an end while the crash page is still on its way (its process died before
//      it was shown) does nothing more, so a web process that cannot start at
//      all does not loop; the view stays blank and the engine hook says why.
//   An end asked for through the engine's API is not a failure: nothing happens.
//
// Home origin unreachable (a main-frame load of the origin of `home_url` failed
// with a network or TLS error: no route, no name, connection refused, bad
// certificate, a captive portal in between):
//   1. the offline page takes the failed document's place, at the failed
//      address, so it adds nothing to the back/forward list;
//   2. the same address is loaded again after 1, 2, 4, ... seconds, never more
//      than `retry_cap` apart, and at once when the network comes back (the
//      delays then start again from the first);
//   3. the first real document that commits ends the offline state.
// An HTTP error status is an answer, not a failure: the engine shows the
// server's page and does not report a failed load, so nothing here happens.
// A load that failed for any other reason, or of another origin, is left to the
// engine's own error page.

#include <chrono>
#include <optional>
#include <string>

#include "support/result.h"

namespace orvane::engine {

class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  struct Timing {
    Clock::duration crash_window = std::chrono::seconds(30);
    Clock::duration first_retry = std::chrono::seconds(1);
    Clock::duration retry_cap = std::chrono::seconds(30);
  };

  enum class ProcessEnd { kCrashed, kExceededMemoryLimit, kEndedByApi };
  enum class CrashAction { kNone, kReload, kShowCrashPage };

  enum class LoadError {
    kNetwork,    // the host did not answer: resolution, connection, transport
    kTls,        // the connection's certificate or handshake failed
    kCancelled,  // another load or a stop replaced this one
    kOther,      // policy, content type, unknown scheme: not about the host
  };

  // What to do after a failed main-frame load.
  struct FailureAction {
    bool show_offline_page = false;           // replace the failed document with the offline page
    std::optional<Clock::duration> retry_in;  // (re)arm the retry timer with this delay
    std::string url;                          // the address the offline page stands for and the retry loads
    std::string host;                         // the host named on the offline page
  };

  // `home_url`: the address the view opens. Failed loads of its origin get the
  // offline page; a view whose home is not http(s) never does.
  explicit PageRecovery(const std::string& home_url);
  PageRecovery(const std::string& home_url, Timing timing);

  // Sets the home when the view did not have one yet (it was made without an
  // address); later calls change nothing.
  void SetHomeIfUnset(const std::string& home_url);

  CrashAction OnProcessEnded(ProcessEnd how, Clock::time_point now);

  FailureAction OnMainFrameLoadFailed(const std::string& url, LoadError error);
  // The retry timer fired: the address to load again, or nothing when the view
  // is no longer waiting.
  std::optional<std::string> OnRetryDue();
  // The network monitor reports connectivity: the address to load at once, or
  // nothing when the view is not waiting.
  std::optional<std::string> OnNetworkAvailable();
  // A document committed in the main frame. `own_page`: it is the offline or
  // crash page shown on this class's word, not a document from the network.
  void OnCommitted(bool own_page);

  bool Offline() const { return state_ != State::kOnline; }
  // The delay the next failed attempt will wait.
  Clock::duration NextRetryDelay() const;

 private:
  enum class State {
    kOnline,    // no offline page
    kWaiting,   // the offline page shows; the retry timer runs
    kRetrying,  // a retry load is under way
  };

  bool IsHomeOrigin(const std::string& url) const;

  Timing timing_;
  bool home_set_ = false;
  std::string home_origin_;  // serialized origin, empty when the home is not http(s)
  std::string home_host_;
  State state_ = State::kOnline;
  int failed_attempts_ = 0;  // failures since the view was last online (or the network came back)
  std::string offline_url_;
  std::optional<Clock::time_point> last_reload_;  // when a process end last caused a reload
  bool crash_page_pending_ = false;               // the crash page was asked for and has not committed
};

// The offline page: says in plain words that `host` cannot be reached and that
// the page tries again in `retry_seconds` and as soon as the network is back.
Result<std::string> OfflinePageHtml(const std::string& host, int retry_seconds);
// The crash page: says that the page stopped working, with a "Reload" button
// that reloads the address it stands for (no bridge command needed).
std::string CrashPageHtml();

}  // namespace orvane::engine
