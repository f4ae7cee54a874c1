/*
 * Turns the signals of a WebKitGTK view into calls of the callbacks in its ViewState.
 * ConnectHandler connects the signal for one Handler value; except for the close request, the
 * signal functions look up the callback when the event arrives, so it may be set after connecting,
 * and an empty one is skipped. Requests for a new window come in by two signals and meet in
 * OnNewWindowRequest. Page messages go through OnUserMessage, which keeps each one alive until it
 * is answered or given up. The signals carry a bare ViewState pointer, so that state must outlive
 * the connections.
 */
#include "engine/webkit/engine_adapter_internal.h"

#include "engine/webkit/frame_channel_protocol.h"
#include "engine/webkit/view_input_webkit.h"
#include "support/log.h"

namespace orvane::engine::webkit {

// Meant to be called once per view and handler: each call adds a connection, so a second one for
// kDocumentTitleChanged would report every title twice.
Status WebKitEngine::ConnectHandler(ViewId id, Handler handler) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  GObject* view = G_OBJECT(v->view);
  switch (handler) {
    case Handler::kWindowCloseRequest:
      // window.close() in the page removes the web view; the window frame stays.
      g_signal_connect(view, "close",
                       G_CALLBACK(+[](WebKitWebView* wv, gpointer) { gtk_widget_destroy(GTK_WIDGET(wv)); }), nullptr);
      break;
    case Handler::kDocumentTitleChanged:
      g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* wv, GParamSpec*, gpointer s) {
                         auto* st = static_cast<ViewState*>(s);
                         const char* title = webkit_web_view_get_title(wv);
                         if (st->handlers.title_changed) st->handlers.title_changed(title ? title : "");
                       }),
                       v);
      break;
    case Handler::kPageLoad:
      g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* wv, WebKitLoadEvent e, gpointer s) {
                         auto* st = static_cast<ViewState*>(s);
                         if (!st->handlers.page_load) return;
                         // Only two load events are passed on; the start of a request and its
                         // redirects are not. By the commit the redirects are over, so the address
                         // is the one that was really loaded.
                         const char* uri = webkit_web_view_get_uri(wv);
                         // Started: the new document replaced the old one (committed).
                         if (e == WEBKIT_LOAD_COMMITTED) {
                           st->handlers.page_load(PageLoadEvent::kStarted, uri ? uri : "");
                         }
                         // A failed load ends with this event too, so kFinished does not mean
                         // success.
                         if (e == WEBKIT_LOAD_FINISHED)
                           st->handlers.page_load(PageLoadEvent::kFinished, uri ? uri : "");
                       }),
                       v);
      break;
    case Handler::kNavigationStarting:
      g_signal_connect(view, "decide-policy", G_CALLBACK(&WebKitEngine::OnDecidePolicy), v);
      break;
    case Handler::kNewWindowRequest:
      // Handled without providing a window: nothing opens and window.open yields null.
      g_signal_connect(view, "create",
                       G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer s) -> GtkWidget* {
                         WebKitURIRequest* req = webkit_navigation_action_get_request(action);
                         OnNewWindowRequest(*static_cast<ViewState*>(s), webkit_uri_request_get_uri(req));
                         return nullptr;
                       }),
                       v);
      break;
    case Handler::kDownloadStarting:
      // This signal belongs to the web context, not to the view, so it also reports downloads
      // begun by other views of the same context.
      g_signal_connect(webkit_web_view_get_context(v->view), "download-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*, gpointer s) {
                         auto* st = static_cast<ViewState*>(s);
                         if (st->handlers.download_started) st->handlers.download_started();
                       }),
                       v);
      break;
    case Handler::kCommandMessage:
      // window.ipc is defined in the top frame by the web process extension,
      // which sends each message with its document's origin and drops those
      // without the key (frame_channel_protocol.h).
      g_signal_connect(view, "user-message-received", G_CALLBACK(&WebKitEngine::OnUserMessage), v);
      break;
  }
  return Ok();
}

// Shared by the "create" signal and OnDecidePolicy. The callback is only told of the request and
// has no say in it; a null address reaches it as an empty string.
void WebKitEngine::OnNewWindowRequest(ViewState& st, const char* uri) {
  if (log::DebugEnabled()) log::Debug(std::string("new-window request opens nothing: ") + (uri ? uri : ""));
  if (st.handlers.new_window) st.handlers.new_window(uri ? uri : "");
}

// TRUE means the decision was settled here, which is why each such return follows an ignore;
// without one the navigation would stay undecided. Other decision types, such as responses, go
// straight to the default.
gboolean WebKitEngine::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer s) {
  auto* st = static_cast<ViewState*>(s);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    // Ctrl+click, Shift+click, middle click: a request for a new window, not
    // a navigation of this one; like every new-window request it opens nothing.
    if (AsksForNewWindow(action)) {
      webkit_policy_decision_ignore(decision);
      // Returning here keeps the click from the navigation callback, which would otherwise judge
      // an address this view is not going to load.
      OnNewWindowRequest(*st, webkit_uri_request_get_uri(request));
      return TRUE;
    }
    // Without a callback every navigation is allowed; with one, only a false result stops it.
    if (st->handlers.navigation && !st->handlers.navigation(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;  // the engine's default: load, or download what it cannot show
}

gboolean WebKitEngine::OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer s) {
  auto* st = static_cast<ViewState*>(s);
  // A message of another name is left to other handlers. From here on the result is TRUE even for
  // a malformed message: it is ours, and is dropped without an answer.
  if (g_strcmp0(webkit_user_message_get_name(message), kPageMessageName) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!st->handlers.command_message || !parameters ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kPageMessageType))) {
    return TRUE;
  }
  const char* origin = nullptr;
  gboolean main_frame = FALSE;
  const char* text = nullptr;
  // The type check above must come first, because this format has to match the value. The & forms
  // borrow: `origin` and `text` point into `parameters` and are valid only as long as the message
  // lives.
  g_variant_get(parameters, "(&sb&s)", &origin, &main_frame, &text);
  if (log::DebugEnabled())
    log::Debug(std::string("page message from ") + origin + (main_frame ? " (top)" : " (frame)"));

  // Owns the message until the reply; released on the main thread.
  struct Pending {
    explicit Pending(WebKitUserMessage* m) : message(WEBKIT_USER_MESSAGE(g_object_ref(m))) {}
    // A copy would give up the same reference twice.
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    WebKitUserMessage* message;
    // Read and written only inside the main-thread task below, so it needs no lock.
    bool replied = false;
    // Runs on whichever thread drops the last holder, hence the hop to the main thread; it
    // captures the bare pointer because this object is going away. A reply that is never used ends
    // here as well: releasing the message lets the sender's wait finish, and the page's count of
    // waiting messages goes down.
    ~Pending() {
      WebKitUserMessage* m = message;
      OnMainThread([m] { g_object_unref(m); });
    }
  };
  auto pending = std::make_shared<Pending>(message);
  MessageReply reply = [pending](std::string script) {
    // May be called from any thread. The task holds `pending`, so the message survives until it
    // has run. Two calls queue two tasks: the first sets `replied` and sends its script, the
    // second finds it set and does nothing.
    OnMainThread([pending, script = std::move(script)] {
      if (pending->replied) return;
      pending->replied = true;
      webkit_user_message_send_reply(
          pending->message, webkit_user_message_new(kPageMessageReplyName, g_variant_new_string(script.c_str())));
    });
  };
  st->handlers.command_message(text, MessageSource{origin, main_frame != FALSE}, std::move(reply));
  // The answer may still be to come; the reference held in Pending is what allows it after this
  // return.
  return TRUE;
}

}  // namespace orvane::engine::webkit
