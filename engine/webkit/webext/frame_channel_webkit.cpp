// The web process side of the page message channel, loaded by WebKitGTK into
// every web process of the application.
//
// In each new document of the top frame it defines `window.ipc`, a frozen
// object whose `postMessage` takes one string. Sub-frames get none: no bridge
// script runs in them, so nothing of theirs ever posts a message, and a frame
// without a channel cannot flood it. The host receives each string together
// with the origin of the document that sent it (read in a script world of our
// own, out of the page's reach) and whether its frame is the top frame, so a
// page cannot forge them. Each document gets its own function, which works only while
// its document is the one the frame shows: a function kept from an earlier
// document is refused, so a message is never judged by a document that did not
// send it.
// The host's reply, a script, is evaluated in the sending document only, and
// dropped when that document is gone.
//
// Before a message is copied to the host, with the bounds the host passes at
// start-up (engine::MessageLimits; without them every message is refused):
//  - one longer than the limit the host passes at start-up is refused:
//    `postMessage` throws;
//  - one without the key the host passes at start-up (a string member of the
//    outer JSON object, read without parsing the rest) is dropped, as the host
//    drops it: the page gets no answer, standard error a line (the first few
//    per page only);
//  - one more than the messages and bytes of a page that may wait for their
//    answer is refused: `postMessage` throws.

#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/webkit/frame_channel_protocol.h"
#include "support/json_member_scan.h"

namespace {

using orvane::engine::webkit::kPageMessageName;
using orvane::engine::webkit::kPageMessageType;
using orvane::engine::webkit::kPageMessageReplyName;

// What the host passed at start-up, and the messages of each page that wait
// for their answer. Used on the web process's main thread only.
struct Channel {
  WebKitWebExtension* extension = nullptr;
  // Zero until the host passes its bounds: nothing gets through without them.
  gsize max_message = 0;
  std::size_t max_pending_messages = 0;
  std::size_t max_pending_bytes = 0;
  std::string key_member;  // empty: no key is asked for
  std::string key;
  struct Waiting {
    std::size_t messages = 0;
    std::size_t bytes = 0;
  };
  std::map<guint64, Waiting> waiting;      // by page id
  std::map<guint64, std::size_t> keyless;  // messages dropped for want of the key, by page id
};

// Lines on standard error about dropped messages, per page: the first few
// show a page that lost its key; a page that floods gets no more than these.
constexpr std::size_t kKeylessLinesPerPage = 5;

void ReportKeyless(Channel& channel, guint64 page_id) {
  std::size_t dropped = ++channel.keyless[page_id];
  if (dropped > kKeylessLinesPerPage) return;
  g_printerr("[orvane warn] a page message did not carry the expected invoke key; it gets no reply%s\n",
             dropped == kKeylessLinesPerPage ? " (further ones from this page are not reported)" : "");
}

// Whether `text` carries the key: the string member of its outer object.
bool CarriesKey(const Channel& channel, const char* text, std::size_t length) {
  if (channel.key_member.empty()) return true;
  orvane::json_text::MemberScan scan =
      orvane::json_text::ScanTopLevelString(std::string_view(text, length), channel.key_member, channel.key.size());
  return scan.found == orvane::json_text::MemberFound::kString && scan.value == channel.key;
}

// The JavaScript context of the document `frame` shows now, or null when the
// frame has none (detached). Transfer full.
JSCContext* CurrentContext(WebKitFrame* frame, WebKitScriptWorld* world) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!webkit_frame_get_javascript_context_for_script_world(frame, world)) return nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
  return webkit_frame_get_js_context_for_script_world(frame, world);
}

// A script world of our own: page scripts cannot reach its objects, so what
// it reads of a document (its origin) is the engine's answer, not the page's.
WebKitScriptWorld* PrivateWorld() {
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("orvane-frame-channel");
  return world;
}

// The origin of the document `frame` shows now, serialised by the engine:
// "null" when it is opaque (a sandboxed frame, a `Content-Security-Policy:
// sandbox` response, a data: URL), the inherited one for about:blank, srcdoc
// and blob: documents. The window's `origin` in our own world is the
// document's security origin; the page's `origin`, `location` and
// `document.URL` are its own to replace, and an address says nothing of a
// sandbox. Read from the document itself: the frame's own URL already names
// the next document while a navigation to it is under way, when the old one
// still runs.
bool DocumentOrigin(WebKitFrame* frame, std::string& origin) {
  JSCContext* context = CurrentContext(frame, PrivateWorld());
  if (!context) return false;
  JSCValue* value = jsc_context_evaluate(context, "self.origin", -1);
  bool ok = value && jsc_value_is_string(value);
  if (ok) {
    gchar* text = jsc_value_to_string(value);
    origin = text;
    g_free(text);
  }
  if (value) g_object_unref(value);
  jsc_context_clear_exception(context);
  g_object_unref(context);
  return ok;
}

// What a `postMessage` function is bound to: its frame. The document it was
// made for is its own realm, found again when it is called.
struct FrameRef {
  Channel* channel = nullptr;
  guint64 page_id = 0;
  WebKitFrame* frame = nullptr;  // referenced
  WebKitScriptWorld* world = nullptr;

  FrameRef(Channel* c, guint64 page, WebKitFrame* f, WebKitScriptWorld* w)
      : channel(c), page_id(page), frame(WEBKIT_FRAME(g_object_ref(f))), world(w) {}
  FrameRef(const FrameRef&) = delete;
  FrameRef& operator=(const FrameRef&) = delete;
  ~FrameRef() { g_object_unref(frame); }
};

// A message on its way: the sending document's context, held until the reply,
// and the message counted among its page's waiting ones until then.
struct PendingReply {
  WebKitFrame* frame;  // referenced
  WebKitScriptWorld* world;
  JSCContext* context;  // referenced
  Channel* channel;
  guint64 page_id;
  std::size_t bytes;

  PendingReply(WebKitFrame* f, WebKitScriptWorld* w, JSCContext* c, Channel* ch, guint64 page, std::size_t n)
      : frame(WEBKIT_FRAME(g_object_ref(f))),
        world(w),
        context(JSC_CONTEXT(g_object_ref(c))),
        channel(ch),
        page_id(page),
        bytes(n) {
    Channel::Waiting& waiting = channel->waiting[page_id];
    waiting.messages += 1;
    waiting.bytes += bytes;
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    auto it = channel->waiting.find(page_id);
    if (it != channel->waiting.end()) {
      it->second.messages -= 1;
      it->second.bytes -= bytes;
      if (it->second.messages == 0) channel->waiting.erase(it);
    }
    g_object_unref(context);
    g_object_unref(frame);
  }
};

void OnReply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  if (reply) {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    JSCContext* now = CurrentContext(pending->frame, pending->world);
    // Only into the document that sent the message.
    if (now == pending->context && g_strcmp0(webkit_user_message_get_name(reply), kPageMessageReplyName) == 0 && parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
      gsize length = 0;
      const char* script = g_variant_get_string(parameters, &length);
      JSCValue* value = jsc_context_evaluate(now, script, static_cast<gssize>(length));
      if (value) g_object_unref(value);
      jsc_context_clear_exception(now);
    }
    if (now) g_object_unref(now);
    g_object_unref(reply);
  }
  delete pending;
}

// `postMessage(text)`. Called in the realm of the document it was made for;
// refused unless that document is still the one its frame shows.
void PostMessage(JSCValue* argument, gpointer data) {
  const auto* ref = static_cast<const FrameRef*>(data);
  JSCContext* caller = jsc_context_get_current();
  if (!caller || !argument || !jsc_value_is_string(argument)) return;
  JSCContext* now = CurrentContext(ref->frame, ref->world);
  bool current = now == caller;
  if (now) g_object_unref(now);
  if (!current) return;
  Channel& channel = *ref->channel;
  WebKitWebPage* page = webkit_web_extension_get_page(channel.extension, ref->page_id);
  if (!page) return;
  gchar* text = jsc_value_to_string(argument);
  if (!text) return;
  std::size_t length = strlen(text);
  if (length > channel.max_message) {
    g_free(text);
    gchar* error =
        g_strdup_printf("message is larger than the limit of %" G_GSIZE_FORMAT " bytes", channel.max_message);
    jsc_context_throw(caller, error);
    g_free(error);
    return;
  }
  if (!CarriesKey(channel, text, length)) {
    g_free(text);
    ReportKeyless(channel, ref->page_id);
    return;
  }
  auto waiting = channel.waiting.find(ref->page_id);
  std::size_t waiting_messages = waiting == channel.waiting.end() ? 0 : waiting->second.messages;
  std::size_t waiting_bytes = waiting == channel.waiting.end() ? 0 : waiting->second.bytes;
  if (waiting_messages >= channel.max_pending_messages || length > channel.max_pending_bytes - waiting_bytes) {
    g_free(text);
    gchar* error = g_strdup_printf(
        "message refused: too many messages are waiting for an answer (at most %" G_GSIZE_FORMAT
        " messages, %" G_GSIZE_FORMAT " bytes)",
        channel.max_pending_messages, channel.max_pending_bytes);
    jsc_context_throw(caller, error);
    g_free(error);
    return;
  }
  std::string origin;
  if (!DocumentOrigin(ref->frame, origin)) {
    g_free(text);
    return;
  }
  GVariant* parameters = g_variant_new(kPageMessageType, origin.c_str(), webkit_frame_is_main_frame(ref->frame), text);
  g_free(text);
  WebKitUserMessage* message = webkit_user_message_new(kPageMessageName, parameters);
  webkit_web_page_send_message_to_view(
      page, message, nullptr, OnReply,
      new PendingReply(ref->frame, ref->world, caller, &channel, ref->page_id, length));
}

void DeleteFrameRef(gpointer data) { delete static_cast<FrameRef*>(data); }

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
  auto* channel = static_cast<Channel*>(data);
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = CurrentContext(frame, world);
  if (!context) return;
  JSCValue* post = jsc_value_new_function(context, "postMessage", G_CALLBACK(PostMessage),
                                          new FrameRef(channel, webkit_web_page_get_id(page), frame, world),
                                          DeleteFrameRef, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  // No page script has run in this document yet, so the built-ins used here
  // are the engine's own. A window object kept for a new document already
  // has its channel.
  JSCValue* install =
      jsc_context_evaluate(context,
                           "(function (post) {"
                           "  if (Object.prototype.hasOwnProperty.call(window, 'ipc')) return;"
                           "  Object.defineProperty(window, 'ipc', {value: Object.freeze({postMessage: post})});"
                           "})",
                           -1);
  if (install && jsc_value_is_function(install)) {
    JSCValue* done = jsc_value_function_call(install, JSC_TYPE_VALUE, post, G_TYPE_NONE);
    if (done) g_object_unref(done);
  }
  jsc_context_clear_exception(context);
  if (install) g_object_unref(install);
  g_object_unref(post);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data) {
  // Lives as long as the web process.
  auto* channel = new Channel;
  channel->extension = extension;
  auto* data = const_cast<GVariant*>(user_data);
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE(orvane::engine::webkit::kChannelStartType))) {
    guint64 max = 0, pending_messages = 0, pending_bytes = 0;
    const char* member = nullptr;
    const char* key = nullptr;
    g_variant_get(data, "(ttt&s&s)", &max, &pending_messages, &pending_bytes, &member, &key);
    channel->max_message = max;
    channel->max_pending_messages = pending_messages;
    channel->max_pending_bytes = pending_bytes;
    channel->key_member = member;
    channel->key = key;
  }
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(OnWindowObjectCleared),
                   channel);
}
