/*
 * Turns signals of a WebKitGTK view into policy questions and carries each answer back to the
 * request or download that waits for it. The signal handlers track the main frame's origin,
 * foreign subframes and recent navigations; requests and downloads are judged by that state and by
 * a store shared through the context. A verdict of kAsk joins a queue whose front is on the bar.
 * The user's answer is stored, given to the front and then to queued questions it settles, while a
 * new document or the end of the view denies what is left. The store must be attached to the
 * context before a view gets its prompts, or that view uses a private one.
 */
#include "engine/webkit/permission_prompt_webkit.h"

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/policy/download_policy.h"
#include "engine/policy/permission_policy.h"
#include "engine/policy/permission_store.h"
#include "engine/webkit/window_layout_gtk.h"
#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit {
namespace {

// Names under which the context and the view each own their state as GObject data, so the state is
// freed together with the object it belongs to.
constexpr char kStoreKey[] = "orvane-permission-store";
constexpr char kViewKey[] = "orvane-view-permissions";

// Positive values, because GTK reserves the negative response ids for its own, such as the one
// sent when a bar is closed.
enum Response { kAllowResponse = 1, kDenyResponse = 2 };

// Counted for each prompt, not for the whole queue: two open questions may hold 64 requests each.
constexpr std::size_t kMaxWaitingRequests = 64;

// Navigations of a view remembered with whether the user started them, so
// that a download can be matched to the navigation that led to it. A download
// begins right after its navigation is decided; a page that starts more
// navigations than this meanwhile only makes its own downloads count as
// automatic.
constexpr std::size_t kRecentNavigations = 32;

// The serialized origin of `uri` as the engine sees it; empty for an opaque one.
std::string OriginOf(const char* uri) {
  if (!uri || !*uri) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  if (!origin) return {};
  gchar* text = webkit_security_origin_to_string(origin);
  // The engine returns null for an opaque origin. It becomes an empty string here, which the rest
  // of the code takes to mean "no origin that can be named".
  std::string out = text ? text : "";
  g_free(text);
  webkit_security_origin_unref(origin);
  return out;
}

// Owned by the context as object data. The store inside is shared, so a view that took a reference
// can go on using it after the context has dropped this struct.
struct ContextPermissions {
  std::shared_ptr<PermissionStore> store;
};

std::shared_ptr<PermissionStore> StoreOf(WebKitWebContext* context) {
  auto* cp = static_cast<ContextPermissions*>(g_object_get_data(G_OBJECT(context), kStoreKey));
  // Null when no store was attached to the context; callers have to handle that.
  return cp ? cp->store : nullptr;
}

// The caller owns the returned list and one reference to each origin in it, and must release both.
// Strings for which the engine gives no origin are left out, so the list can be shorter than the
// input, or null when empty.
GList* SecurityOrigins(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const std::string& o : origins) {
    if (WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(o.c_str())) {
      list = g_list_append(list, origin);
    }
  }
  return list;
}

PermissionRequestKind KindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionRequestKind::kNotifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionRequestKind::kGeolocation;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Tested before audio and video, so a request for the display is treated as screen capture
    // whatever its other flags say.
    if (webkit_user_media_permission_is_for_display_device(media)) return PermissionRequestKind::kScreenCapture;
    bool audio = webkit_user_media_permission_is_for_audio_device(media);
    bool video = webkit_user_media_permission_is_for_video_device(media);
    // The combined case must come before the single ones; otherwise a page that wants both devices
    // would be asked about as if it wanted the camera alone.
    if (audio && video) return PermissionRequestKind::kCameraAndMicrophone;
    if (video) return PermissionRequestKind::kCamera;
    if (audio) return PermissionRequestKind::kMicrophone;
    return PermissionRequestKind::kOther;
  }
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return PermissionRequestKind::kClipboardRead;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionRequestKind::kDeviceInfo;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return PermissionRequestKind::kPointerLock;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return PermissionRequestKind::kMediaKeySystem;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return PermissionRequestKind::kWebsiteDataAccess;
  return PermissionRequestKind::kOther;
}

// For log lines only. A request kind that maps to two stored kinds gives both names joined by "+",
// and one that maps to none gives "other".
std::string KindText(PermissionRequestKind kind) {
  std::vector<PermissionKind> stored = StoredKinds(kind);
  std::string out;
  for (PermissionKind k : stored) out += (out.empty() ? "" : "+") + std::string(PermissionKindName(k));
  return out.empty() ? "other" : out;
}

// Gives the answer to one request: a permission request of the engine, or a
// download waiting for the prompt.
using Answerer = std::function<void(bool allow)>;

Answerer AnswererFor(WebKitPermissionRequest* request) {
  // The answer may come long after the signal handler has returned, so the request is kept alive
  // by a reference. The returned function gives it up, which is why it must be called exactly
  // once: a second call would drop a reference it no longer holds, and no call would leak the
  // request and leave it unanswered.
  g_object_ref(request);
  return [request](bool allow) {
    if (allow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    g_object_unref(request);
  };
}

// One question on screen (or waiting for it): every request of the same
// origin and kind that arrives meanwhile gets the same answer.
struct Prompt {
  std::string origin;
  PermissionRequestKind kind;
  std::vector<Answerer> requests;  // each called exactly once
};

void Answer(Prompt& prompt, bool allow) {
  // The list is emptied before the first call, so an answer that leads back into this code cannot
  // find and call the same functions again.
  std::vector<Answerer> requests = std::move(prompt.requests);
  prompt.requests.clear();
  for (Answerer& answer : requests) answer(allow);
}

// The state of one view: what its page is, what it has asked, and the bar that shows the question.
// It is owned by the view as object data and is the user pointer of the signal handlers, so it
// must stay at one address; hence no copying.
class ViewPermissions {
 public:
  ViewPermissions(WebKitWebView* view, GtkWidget* edge, std::vector<std::string> prompt_origins,
                  std::shared_ptr<PermissionStore> store)
      : view_(view), edge_(edge), prompt_origins_(std::move(prompt_origins)), store_(std::move(store)) {}
  ViewPermissions(const ViewPermissions&) = delete;
  ViewPermissions& operator=(const ViewPermissions&) = delete;
  // Waiting requests and downloads still get their one answer, a denial, when the object goes
  // away.
  ~ViewPermissions() { Withdraw(); }

  void Connect() {
    g_signal_connect(view_, "permission-request",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* r, gpointer self) -> gboolean {
                       static_cast<ViewPermissions*>(self)->OnRequest(r);
                       // Claims the request even when the answer is still to come; FALSE would let
                       // WebKit apply its default denial while the prompt is open.
                       return TRUE;
                     }),
                     this);
    g_signal_connect(view_, "query-permission-state",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionStateQuery* q, gpointer self) -> gboolean {
                       return static_cast<ViewPermissions*>(self)->OnQuery(q);
                     }),
                     this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer self) {
                       // Until the commit the old document is still the one shown and asking, so
                       // earlier load events must not change the origin.
                       if (e == WEBKIT_LOAD_COMMITTED) static_cast<ViewPermissions*>(self)->OnCommitted(v);
                     }),
                     this);
    g_signal_connect(
        view_, "decide-policy",
        G_CALLBACK(
            +[](WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer self) -> gboolean {
              // The other decision types, a navigation and a new window, both carry a navigation
              // policy decision, so one cast serves for both.
              if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
                static_cast<ViewPermissions*>(self)->OnResponse(WEBKIT_RESPONSE_POLICY_DECISION(d));
              } else {
                static_cast<ViewPermissions*>(self)->OnNavigationAction(
                    webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d)));
              }
              return FALSE;  // only watches; the navigation handler decides
            }),
        this);
    g_signal_connect(view_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* vp = static_cast<ViewPermissions*>(self);
                       // Questions are denied first, while the bar still exists. Destroying the
                       // bar then resets bar_ through its own "destroy" handler, so the later
                       // Withdraw in the destructor does not touch a dead widget.
                       vp->Withdraw();
                       if (vp->bar_) gtk_widget_destroy(vp->bar_);
                     }),
                     this);
  }

  // A download of this view: decided now from the gate, or asked about.
  void OnDownload(WebKitDownload* download, std::size_t in_flight, DownloadDecided decided) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // The question is put in terms of the page in the main frame, not of the download's own
    // address; that address only serves to find the navigation that led here.
    DownloadQuestion question{main_origin_, foreign_frames_, StartedByUser(uri), in_flight};
    PermissionDecision decision = downloads_.Decide(question, prompt_origins_, *store_);
    std::string origin = question.origin.empty() ? "(opaque)" : question.origin;
    if (decision.verdict != PermissionVerdict::kAsk) {
      bool allow = decision.verdict == PermissionVerdict::kAllow;
      log::Debug(std::string("download ") + (allow ? "allowed: " : "refused: ") + origin + ": " + decision.reason);
      decided(allow, decision.reason);
      return;
    }
    log::Debug("download waits for the answer: " + origin);
    // Uses the same queue as permission requests, so several downloads waiting for the same origin
    // share one question and one answer. The callback is moved into the queued function and runs
    // from OnAnswer or Withdraw.
    Ask(question.origin, PermissionRequestKind::kMultipleDownloads, [decided = std::move(decided)](bool allow) mutable {
      decided(allow, allow ? "multiple downloads allowed" : "multiple downloads denied");
    });
  }

 private:
  // A navigation about to be decided, in any frame: remembered with whether
  // the user started it, for the download it may turn into.
  void OnNavigationAction(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) return;
    // Makes room first, so the list never holds more than 32 entries: the 33rd navigation pushes
    // out the oldest.
    if (recent_.size() >= kRecentNavigations) recent_.pop_front();
    recent_.emplace_back(uri, webkit_navigation_action_is_user_gesture(action) != FALSE);
  }

  // Whether the latest navigation to `uri` was started by the user; false
  // when none is remembered (a download that no navigation led to).
  bool StartedByUser(const char* uri) const {
    if (!uri) return false;
    // Searched from the newest entry back. If the user opened a URI and a script later navigated
    // to the same one, the later entry is found first and the result is false.
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
      if (it->first == uri) return it->second;
    }
    return false;
  }

  // A new document in the main frame: its origin is the one that asks from
  // now on; questions of the old document are withdrawn (denied).
  void OnCommitted(WebKitWebView* view) {
    // The new origin and the cleared flag are in place before the old questions are denied, so
    // anything those denials set off is judged against the new document.
    main_origin_ = OriginOf(webkit_web_view_get_uri(view));
    foreign_frames_ = false;
    Withdraw();
  }

  // A document is about to load in a frame. Any document of another origin
  // in a subframe makes requests of this page impossible to attribute.
  void OnResponse(WebKitResponsePolicyDecision* decision) {
    // The main document's own response is skipped: main_origin_ still names the page before it, so
    // a normal navigation to another site would look like a foreign frame.
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) return;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    std::string origin = OriginOf(response ? webkit_uri_response_get_uri(response) : nullptr);
    // An opaque frame counts as foreign even in an opaque page, since two empty strings do not
    // show that the origins are the same. The flag stays set until the next commit, even if the
    // frame is removed earlier.
    if (origin.empty() || origin != main_origin_) {
      if (!foreign_frames_) log::Debug("a frame of another origin (" + origin + ") is in the page of " + main_origin_);
      foreign_frames_ = true;
    }
  }

  // Answers from the origin named in the query, unlike OnRequest, which has to rely on the main
  // frame's. Nothing is shown to the user here.
  gboolean OnQuery(WebKitPermissionStateQuery* query) {
    WebKitSecurityOrigin* so = webkit_permission_state_query_get_security_origin(query);
    gchar* text = so ? webkit_security_origin_to_string(so) : nullptr;
    std::string origin = text ? text : "";
    g_free(text);
    std::optional<std::string_view> state = PermissionQueryState(webkit_permission_state_query_get_name(query), origin,
                                                                 foreign_frames_, prompt_origins_, *store_);
    if (!state) return FALSE;  // the engine's own answer
    // States other than "granted" and "denied" are reported as prompt.
    webkit_permission_state_query_finish(query, *state == "granted"  ? WEBKIT_PERMISSION_STATE_GRANTED
                                                : *state == "denied" ? WEBKIT_PERMISSION_STATE_DENIED
                                                                     : WEBKIT_PERMISSION_STATE_PROMPT);
    return TRUE;
  }

  void OnRequest(WebKitPermissionRequest* request) {
    // The request is attributed to the main frame's origin; foreign_frames_ tells the policy
    // whether that attribution can be relied on.
    PermissionQuestion question{main_origin_, KindOf(request), foreign_frames_};
    PermissionDecision decision = DecidePermission(question, prompt_origins_, *store_);
    if (decision.verdict != PermissionVerdict::kAsk) {
      bool allow = decision.verdict == PermissionVerdict::kAllow;
      log::Debug(std::string("permission ") + (allow ? "allowed" : "denied") +
                 " without prompt: " + (question.origin.empty() ? "(opaque)" : question.origin) + " " +
                 KindText(question.kind) + ": " + decision.reason);
      if (allow) {
        webkit_permission_request_allow(request);
      } else {
        webkit_permission_request_deny(request);
      }
      return;
    }
    // The request outlives this handler from here on, through the reference AnswererFor takes.
    Ask(question.origin, question.kind, AnswererFor(request));
  }

  // Puts a question to the user, or joins the one of the same origin and
  // kind that is open or queued.
  void Ask(const std::string& origin, PermissionRequestKind kind, Answerer answer) {
    for (Prompt& prompt : queue_) {
      if (prompt.origin == origin && prompt.kind == kind) {
        // A page that asks again and again while the question is open holds
        // only so many requests; the rest are denied at once.
        if (prompt.requests.size() >= kMaxWaitingRequests) {
          answer(false);
          return;
        }
        prompt.requests.push_back(std::move(answer));
        return;
      }
    }
    queue_.push_back(Prompt{origin, kind, {}});
    queue_.back().requests.push_back(std::move(answer));
    // A longer queue means that an earlier question is already on the bar. This one gets its turn
    // when OnAnswer removes those ahead of it and calls ShowFront.
    if (queue_.size() == 1) ShowFront();
  }

  // Brings the bar in line with the queue: shows the front question, or hides the bar when none is
  // left. Call it after the front has changed.
  void ShowFront() {
    if (queue_.empty()) {
      if (bar_) gtk_widget_hide(bar_);
      return;
    }
    const Prompt& prompt = queue_.front();
    EnsureBar();
    std::string sentence = prompt.origin + " " + std::string(PermissionPromptText(prompt.kind)) + ".";
    // The escaping variant keeps characters such as & or < in the inserted text from being read as
    // markup, which would make the label fail to parse it.
    gchar* markup = g_markup_printf_escaped("<b>%s</b> %s.", prompt.origin.c_str(),
                                            std::string(PermissionPromptText(prompt.kind)).c_str());
    gtk_label_set_markup(GTK_LABEL(label_), markup);
    g_free(markup);
    gtk_widget_show_all(bar_);
    log::Debug("permission prompt shown: " + sentence);
  }

  // Builds the bar at the first question and reuses it afterwards; label_ may be used only after
  // this call, as it is replaced together with the bar.
  void EnsureBar() {
    if (bar_) return;
    bar_ = gtk_info_bar_new_with_buttons("_Allow", kAllowResponse, "_Deny", kDenyResponse, nullptr);
    gtk_widget_set_name(bar_, "orvane-permission-prompt");
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_), GTK_MESSAGE_QUESTION);
    label_ = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label_), 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_))), label_);
    g_signal_connect(bar_, "response", G_CALLBACK(+[](GtkInfoBar*, gint response, gpointer self) {
                       // Responses other than Allow count as a denial, including one that is not
                       // from the Deny button.
                       static_cast<ViewPermissions*>(self)->OnAnswer(response == kAllowResponse);
                     }),
                     this);
    g_signal_connect(
        bar_, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<ViewPermissions*>(self)->bar_ = nullptr; }), this);
    // Over the top of the page, below a find bar that is open there.
    gtk_widget_hide(bar_);
    AddToEdge(edge_, bar_);
  }

  void OnAnswer(bool allow) {
    // A response with no question open, for example after a withdrawal, is ignored, so nothing is
    // stored for it.
    if (queue_.empty()) return;
    // Taken off the queue before anything is answered, so a new request that comes in meanwhile
    // starts its own question instead of joining one being closed.
    Prompt prompt = std::move(queue_.front());
    queue_.pop_front();
    log::Debug("permission answered: " + prompt.origin + " " + KindText(prompt.kind) + ": " +
               (allow ? "allow" : "deny"));
    // Stored before the requests are answered and before the queue is judged again, since both the
    // loop below and later requests rely on the store. A kind that maps to several stored kinds
    // writes the same answer for each. A failed save is logged and does not hold back the answer.
    for (PermissionKind kind : StoredKinds(prompt.kind)) {
      if (Status s = store_->Remember(prompt.origin, kind, allow); !s) {
        log::Error("the permission answer is kept for this session only: " + s.message());
      }
    }
    Answer(prompt, allow);
    // Other questions the answer now settles are answered with it.
    for (auto it = queue_.begin(); it != queue_.end();) {
      // The same decision as for a fresh request, now with the new answer in the store; what still
      // comes out as kAsk keeps its place in the queue.
      PermissionDecision d = DecidePermission({it->origin, it->kind, foreign_frames_}, prompt_origins_, *store_);
      if (d.verdict == PermissionVerdict::kAsk) {
        ++it;
        continue;
      }
      Answer(*it, d.verdict == PermissionVerdict::kAllow);
      // Erasing from a deque invalidates its iterators, so the loop goes on from the one returned.
      it = queue_.erase(it);
    }
    ShowFront();
  }

  // Denies everything queued without storing it, so a withdrawn question does not count as the
  // user's refusal and can be asked again.
  void Withdraw() {
    // The queue is moved out first, so the loop runs over a list that a new question cannot alter.
    std::deque<Prompt> withdrawn = std::move(queue_);
    queue_.clear();
    for (Prompt& prompt : withdrawn) Answer(prompt, false);
    if (bar_) gtk_widget_hide(bar_);
  }

  // Not referenced: the view owns this object, and a reference back would keep both alive for
  // good.
  WebKitWebView* view_;
  GtkWidget* edge_;
  std::vector<std::string> prompt_origins_;
  std::shared_ptr<PermissionStore> store_;
  // Empty before the first commit and for an opaque document.
  std::string main_origin_;
  bool foreign_frames_ = false;
  std::deque<std::pair<std::string, bool>> recent_;  // navigation URI, started by the user; oldest first
  DownloadGate downloads_;
  // The front is the question on the bar; the others wait in order of arrival. No two entries
  // share both origin and kind.
  std::deque<Prompt> queue_;
  // Null until the first question and again after the widget is destroyed.
  GtkWidget* bar_ = nullptr;
  GtkWidget* label_ = nullptr;
};

}  // namespace

void AttachPermissionStore(WebKitWebContext* context, const std::optional<std::string>& profile_folder) {
  auto* cp = handoff::HandOff(std::make_unique<ContextPermissions>());
  if (profile_folder) {
    cp->store = std::make_shared<PermissionStore>(PermissionStore::Open(*profile_folder + "/" + kPermissionStoreFile));
    // A file that cannot be read does not stop the start: the store is attached all the same and
    // the error only logged.
    if (cp->store->load_error()) {
      log::Error("the remembered permission answers in " + cp->store->path() + " cannot be used (" +
                 *cp->store->load_error() + "); every permission is asked again, and the file is kept as " +
                 cp->store->path() + ".corrupt when the next answer is saved");
    }
  } else {
    cp->store = std::make_shared<PermissionStore>();
  }
  // From here the context owns the struct and deletes it when the context is finalized or the key
  // is set again.
  g_object_set_data_full(G_OBJECT(context), kStoreKey, cp, handoff::DeleteHandedOff<ContextPermissions>);
  g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(+[](WebKitWebContext* c, gpointer) {
                     // Looked up and read at each emission, so answers given since the store was
                     // loaded are included.
                     std::shared_ptr<PermissionStore> store = StoreOf(c);
                     if (!store) return;
                     GList* allowed = SecurityOrigins(store->OriginsWith(PermissionKind::kNotifications, true));
                     GList* denied = SecurityOrigins(store->OriginsWith(PermissionKind::kNotifications, false));
                     webkit_web_context_initialize_notification_permissions(c, allowed, denied);
                     // WebKit does not take over the lists, so both are released here together
                     // with the origins in them.
                     g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
                     g_list_free_full(denied, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
                   }),
                   nullptr);
}

void AttachPermissionPrompts(WebKitWebView* view, GtkWidget* edge,
                             const std::vector<std::string>& prompt_origins) {
  std::shared_ptr<PermissionStore> store = StoreOf(webkit_web_view_get_context(view));
  // A store in memory for this view alone: its answers are not shared with other views and end
  // with it.
  if (!store) store = std::make_shared<PermissionStore>();
  std::vector<std::string> origins;
  // Reduces each entry to the form used for main_origin_, so that plain string comparison works: a
  // URL with a path and query keeps only its scheme, host and any port. Entries without a usable
  // origin are dropped, because an empty one would equal the empty string that stands for opaque
  // pages.
  for (const std::string& o : prompt_origins) {
    std::string origin = OriginOf(o.c_str());
    if (!origin.empty()) origins.push_back(origin);
  }
  auto* vp = handoff::HandOff(std::make_unique<ViewPermissions>(view, edge, std::move(origins), std::move(store)));
  // Ownership passes to the view before the handlers are connected, so the pointer they receive
  // belongs to the object that emits the signals.
  g_object_set_data_full(G_OBJECT(view), kViewKey, vp, handoff::DeleteHandedOff<ViewPermissions>);
  vp->Connect();
}

void DecideDownload(WebKitWebView* view, WebKitDownload* download, std::size_t in_flight, DownloadDecided decided) {
  auto* vp = static_cast<ViewPermissions*>(g_object_get_data(G_OBJECT(view), kViewKey));
  if (!vp) {
    // The count leaves out this download, so it passes with one fewer than the limit in flight and
    // is refused once the limit is reached.
    bool allow = in_flight < kMaxDownloadsInFlight;
    decided(allow, allow ? "the view has no prompts" : "too many downloads of this view in flight");
    return;
  }
  vp->OnDownload(download, in_flight, std::move(decided));
}

}  // namespace orvane::engine::webkit
