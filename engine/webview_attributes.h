#pragma once
// The record built from a window entry and handed to the engine layer to create a web view.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/appearance.h"

namespace orvane::engine {

enum class ProxyKind { kHttp, kSocks5 };

struct ProxyEndpoint {
  ProxyKind kind = ProxyKind::kHttp;
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const ProxyEndpoint&) const = default;
};

// What every page message must carry: its outer JSON object has the string
// member `member` equal to `value`. The web process drops a message without it
// before it is copied to the host (the host checks again: a web process that a
// page took over proves nothing). Empty: every message is forwarded.
struct MessageKey {
  std::string member;
  std::string value;
};

struct InitScript {
  std::string script;
  bool main_frame_only = true;
};

// A request to one of the custom schemes, as the engine hands it over.
struct SchemeRequest {
  std::string uri;  // in the `<scheme>://localhost/...` form
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string path;           // undecoded, query left out
  std::string webview_label;  // label of the web view that sent it
};

struct SchemeResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The request is refused without a reply: the engine ends it as a failed
  // load (the page's fetch rejects with a network error and reads nothing) and
  // releases it at once. The other members are then ignored.
  bool refused = false;

  static SchemeResponse Refusal() {
    SchemeResponse response;
    response.refused = true;
    return response;
  }
};

// Answers a scheme request, once, from any thread; the engine finishes it on
// the main thread. When the last copy of a responder goes without having been
// called, the engine refuses the request (as SchemeResponse::Refusal()), so an
// unanswered request never stays held.
using SchemeResponder = std::function<void(SchemeResponse)>;
// Body reader: reading the body is deferred until the handler asks for it.
// It reads at most `limit` + 1 bytes: a result longer than `limit` means the
// body is larger, and the rest of it is never read.
using SchemeBodyReader = std::function<std::string(std::size_t limit)>;
using SchemeHandler = std::function<void(const SchemeRequest&, const SchemeBodyReader&, SchemeResponder)>;

struct CustomScheme {
  std::string name;
  SchemeHandler handler;
};

// kStarted: a new document has replaced the old one (its load committed);
// kFinished: it has finished loading.
enum class PageLoadEvent { kStarted, kFinished };

// Where a page message came from: the sending frame as the engine knows it.
// No page script can change either value.
struct MessageSource {
  // The origin of the sending document as the engine serialises it: "null"
  // when opaque, else scheme "://" host [":" port] (the inherited one for
  // about:blank, srcdoc and blob: documents).
  std::string origin;
  bool main_frame = true;
};

// Evaluates a script in the document that sent a message, or does nothing when
// that document is gone. Callable from any thread; only the first call counts.
using MessageReply = std::function<void(std::string script)>;

// Handlers the creation wires up. Navigation and page load always exist; the
// others only when supplied.
struct WebViewHandlers {
  std::function<bool(const std::string& url)> navigation;  // false refuses
  std::function<void(PageLoadEvent, const std::string& url)> page_load;
  std::function<bool(const std::string& url)> new_window;  // absent: nothing opens
  std::function<void()> download_started;
  std::function<void()> download_finished;
  std::function<void(const std::string& title)> title_changed;
  std::function<void(const std::string& message, const MessageSource& source, MessageReply reply)> command_message;
  std::function<void()> drop;
};

struct WebViewAttributes {
  std::string label;
  std::string url;
  std::optional<std::string> html;  // loaded instead of url when set
  std::optional<std::string> user_agent;
  std::optional<std::string> profile_folder;
  bool visible = true;
  bool focused = true;
  bool transparent = false;
  std::optional<config::Rgba> background_color;
  bool zoom_hotkeys = false;
  bool clipboard_access = false;
  bool developer_tools = false;
  bool back_forward_swipe = false;
  bool private_mode = false;
  bool autoplay_without_gesture = true;
  bool scripts_disabled = false;
  bool general_autofill = true;
  bool browser_accelerator_keys = true;
  bool default_context_menus = true;
  bool custom_schemes_as_https = false;
  std::optional<std::string> additional_engine_arguments;
  std::optional<ProxyEndpoint> proxy;
  MessageKey message_key;
  std::optional<config::Theme> theme;
  // The host takes over file drops (the window entry's dragDropEnabled).
  bool host_drop_target = false;
  // Origins whose permission requests the user is asked about (the web
  // application's and the application's own); all others are denied.
  std::vector<std::string> permission_prompt_origins;
  std::vector<InitScript> initialization_scripts;
  std::vector<CustomScheme> custom_schemes;
  WebViewHandlers handlers;
};

}  // namespace orvane::engine
