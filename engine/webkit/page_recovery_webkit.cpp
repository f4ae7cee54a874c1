#include "engine/webkit/page_recovery_hook.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "engine/policy/page_recovery.h"
#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit {
namespace {

using Recovery = PageRecovery;

Recovery::LoadError Classify(const GError* error) {
  if (!error) return Recovery::LoadError::kNetwork;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return Recovery::LoadError::kCancelled;
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    // Failed and transport are the host not answering; an unknown scheme or a
    // missing file is not about the host.
    return error->code == WEBKIT_NETWORK_ERROR_FAILED || error->code == WEBKIT_NETWORK_ERROR_TRANSPORT
               ? Recovery::LoadError::kNetwork
               : Recovery::LoadError::kOther;
  }
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
      error->domain == WEBKIT_DOWNLOAD_ERROR) {
    return Recovery::LoadError::kOther;
  }
  if (error->domain == G_TLS_ERROR) return Recovery::LoadError::kTls;
  // GIO, resolver and HTTP library errors: the connection could not be made.
  return Recovery::LoadError::kNetwork;
}

// Where a view keeps its RecoveryHook (object data).
constexpr char kHookKey[] = "orvane-page-recovery";

// The recovery state of one web view, alive from WatchPageRecovery until the
// view is destroyed.
class RecoveryHook {
 public:
  explicit RecoveryHook(WebKitWebView* view)
      : view_(view),
        policy_(std::string()),
        monitor_(G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()))) {
    network_handler_ = g_signal_connect(monitor_, "network-changed", G_CALLBACK(&RecoveryHook::OnNetworkChanged), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&RecoveryHook::OnProcessTerminated), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&RecoveryHook::OnLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(&RecoveryHook::OnTlsFailed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&RecoveryHook::OnLoadChanged), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(&RecoveryHook::OnViewDestroyed), this);
  }

  RecoveryHook(const RecoveryHook&) = delete;
  RecoveryHook& operator=(const RecoveryHook&) = delete;

  ~RecoveryHook() {
    StopTimer();
    g_signal_handler_disconnect(monitor_, network_handler_);
    g_object_unref(monitor_);
    g_signal_handlers_disconnect_by_data(view_, this);
  }

  void NoteNavigation(const std::string& url) { policy_.SetHomeIfUnset(url); }

 private:
  static void OnViewDestroyed(GtkWidget* view, gpointer self) {
    g_object_set_data(G_OBJECT(view), kHookKey, nullptr);
    handoff::DeleteHandedOff<RecoveryHook>(self);
  }

  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* hook = static_cast<RecoveryHook*>(self);
    Recovery::ProcessEnd how = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? Recovery::ProcessEnd::kEndedByApi
                               : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                   ? Recovery::ProcessEnd::kExceededMemoryLimit
                                   : Recovery::ProcessEnd::kCrashed;
    switch (hook->policy_.OnProcessEnded(how, Recovery::Clock::now())) {
      case Recovery::CrashAction::kNone:
        if (how != Recovery::ProcessEnd::kEndedByApi) {
          log::Warn("the web process ended again before the error page could show; the page stays blank");
        }
        break;
      case Recovery::CrashAction::kReload:
        log::Warn("the web process ended; reloading the page");
        webkit_web_view_reload(hook->view_);
        break;
      case Recovery::CrashAction::kShowCrashPage: {
        log::Warn("the web process ended again soon after the reload; showing the crash page");
        hook->ShowOwnPage(CrashPageHtml(), hook->CurrentAddress());
        break;
      }
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer self) {
    auto* hook = static_cast<RecoveryHook*>(self);
    if (log::DebugEnabled()) {
      log::Debug(std::string("main-frame load failed: ") + (failing_uri ? failing_uri : "") + " (" +
                 (error ? g_quark_to_string(error->domain) : "?") + " " + std::to_string(error ? error->code : 0) +
                 ": " + (error && error->message ? error->message : "") + ")");
    }
    return hook->Failed(failing_uri ? failing_uri : "", Classify(error));
  }

  static gboolean OnTlsFailed(WebKitWebView*, gchar* failing_uri, GTlsCertificate*, GTlsCertificateFlags flags,
                              gpointer self) {
    log::Debug(std::string("main-frame load failed the TLS check: ") + (failing_uri ? failing_uri : "") + " (flags " +
               std::to_string(static_cast<unsigned>(flags)) + ")");
    return static_cast<RecoveryHook*>(self)->Failed(failing_uri ? failing_uri : "", Recovery::LoadError::kTls);
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* hook = static_cast<RecoveryHook*>(self);
    // Our pages are alternate content: they commit without a response from
    // any server (status 0). A document from the network has an HTTP status.
    guint status = 0;
    if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
      if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
        status = webkit_uri_response_get_status_code(response);
      }
    }
    const bool own_page = hook->own_page_pending_ && status == 0;
    if (own_page) {
      hook->own_page_pending_ = false;
      log::Debug(std::string("the ") + hook->own_page_kind_ + " page is shown");
    }
    const bool was_offline = hook->policy_.Offline();
    hook->policy_.OnCommitted(own_page);
    if (was_offline && !hook->policy_.Offline()) {
      hook->StopTimer();
      log::Warn("the web app's host answers again; its page is back");
    }
  }

  static void OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) {
    auto* hook = static_cast<RecoveryHook*>(self);
    if (!available) return;
    if (std::optional<std::string> url = hook->policy_.OnNetworkAvailable()) {
      hook->StopTimer();
      log::Debug("the network is back: trying " + *url + " now");
      webkit_web_view_load_uri(hook->view_, url->c_str());
    }
  }

  static gboolean OnRetryTimer(gpointer self) {
    auto* hook = static_cast<RecoveryHook*>(self);
    hook->timer_ = 0;
    if (std::optional<std::string> url = hook->policy_.OnRetryDue()) {
      log::Debug("trying " + *url + " again");
      webkit_web_view_load_uri(hook->view_, url->c_str());
    }
    return G_SOURCE_REMOVE;
  }

  // Returns TRUE when the failure is handled here (the engine's error page
  // then does not show).
  gboolean Failed(const std::string& url, Recovery::LoadError error) {
    const bool was_offline = policy_.Offline();
    Recovery::FailureAction action = policy_.OnMainFrameLoadFailed(url, error);
    if (!action.show_offline_page && !action.retry_in) {
      if (was_offline && !policy_.Offline()) StopTimer();
      return FALSE;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*action.retry_in).count();
    if (action.show_offline_page) {
      Result<std::string> html = OfflinePageHtml(action.host, static_cast<int>(seconds));
      if (!html) {
        log::Error("the offline page cannot be made: " + html.message());
        return FALSE;
      }
      if (!was_offline) log::Warn("the web app's host " + action.host + " cannot be reached; showing the offline page");
      // Shown in place of the failed document, from within load-failed: the
      // engine keeps the back/forward list as it was.
      ShowOwnPage(*html, action.url, "offline");
    }
    log::Debug("next try of " + action.url + " in " + std::to_string(seconds) + " s");
    StartTimer(*action.retry_in);
    return TRUE;
  }

  // Shows `html` as the document of `address`: the address is both the one it
  // stands for (what the view shows and what a reload loads) and the
  // document's own URL, so its origin is the address's origin and it gets no
  // more from the bridge than the page it stands for. (With no base address
  // the document would be about:blank, and location.reload() would load that.)
  void ShowOwnPage(const std::string& html, const std::string& address, const char* kind = "crash") {
    own_page_pending_ = true;
    own_page_kind_ = kind;
    webkit_web_view_load_alternate_html(view_, html.c_str(), address.c_str(), address.c_str());
  }

  std::string CurrentAddress() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri && *uri ? uri : "about:blank";
  }

  void StartTimer(Recovery::Clock::duration delay) {
    StopTimer();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
    timer_ = g_timeout_add(static_cast<guint>(ms), &RecoveryHook::OnRetryTimer, this);
  }

  void StopTimer() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
  }

  WebKitWebView* view_;
  Recovery policy_;
  GNetworkMonitor* monitor_;  // one reference
  gulong network_handler_ = 0;
  guint timer_ = 0;
  bool own_page_pending_ = false;  // the next commit may be the page we asked for
  const char* own_page_kind_ = "crash";
};

}  // namespace

void WatchPageRecovery(_WebKitWebView* view) {
  g_object_set_data(G_OBJECT(view), kHookKey, handoff::HandOff(std::make_unique<RecoveryHook>(view)));
}

void NoteNavigation(_WebKitWebView* view, const std::string& url) {
  if (auto* hook = static_cast<RecoveryHook*>(g_object_get_data(G_OBJECT(view), kHookKey))) hook->NoteNavigation(url);
}

}  // namespace orvane::engine::webkit
