#pragma once
// Making windows, web contexts and web views, and setting a new view up:
// settings, handlers, scripts at document start, the first page. Main thread.
//
// The ordered logic (which setting first, which handler next, when scripts are
// added) lives in host/webview_creation.cpp, not in the engines, so it is the same
// for every engine and tested once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/appearance.h"
#include "engine/engine_ids.h"
#include "support/result.h"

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

// The bounds the web process applies to page messages before one is copied to
// the host: the length of one message, and the messages of one page, and their
// bytes, that may wait for their answer at once. A longer message, or one more
// than may wait, makes the page's `postMessage` throw. The host chooses them
// (and applies them again); an engine given none refuses every message.
struct MessageLimits {
  std::size_t max_message_bytes = 0;
  std::size_t max_pending_messages = 0;
  std::size_t max_pending_bytes = 0;
};

// A script added at document start (AddDocumentStartScript).
struct InitScript {
  std::string script;
  bool main_frame_only = true;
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

struct WindowIcon {
  int width = 0, height = 0;
  const std::uint8_t* rgba = nullptr;  // width * height * 4 bytes, rows top to bottom
};

struct WindowParams {
  std::string label;
  std::string title;
  double width = 0, height = 0;  // inner size, logical pixels
  std::optional<double> min_width, min_height, max_width, max_height;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool always_on_top = false, always_on_bottom = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool shadow = true;
  bool fullscreen = false, maximized = false;
  bool visible = true, focus = true;
  WindowIcon icon;
};

struct ContextOptions {
  std::optional<std::string> profile_folder;
  std::string engine_arguments;
  std::string language;
  std::optional<ProxyEndpoint> proxy;
  MessageKey message_key;
  MessageLimits message_limits;
};

struct ViewOptions {
  std::string label;
  bool private_mode = false;
  std::optional<config::Rgba> default_background;
  // The host takes over file drops on the view and reports them as drag
  // events (WindowEvent); the page itself receives no drag.
  bool drop_target = false;
  // Origins whose pages the engine's permission prompt may ask the user for;
  // permission requests of every other origin are denied.
  std::vector<std::string> permission_origins;
};

// Web view settings, applied in the order the creation sequence gives.
enum class Setting {
  kStatusBar,
  kDefaultContextMenus,
  kZoomControl,
  kDevTools,
  kScriptEnabled,
  kUserAgent,
  kBrowserAcceleratorKeys,
  kGeneralAutofill,
  kPinchZoom,
  kSwipeNavigation,
  kNonClientRegionSupport,
};

enum class Handler {
  kWindowCloseRequest,
  kDocumentTitleChanged,
  kPageLoad,
  kNavigationStarting,
  kNewWindowRequest,
  kDownloadStarting,
  // The page message channel: every top-frame document gets `window.ipc`, a
  // frozen object whose `postMessage` hands one string to the view's
  // command_message handler with the sending document's origin as the engine
  // knows it; the reply goes back into that document only. Sub-frames have no
  // channel (no bridge script runs in them either).
  kCommandMessage,
};

// The texts of the dialog shown when the engine cannot be found.
struct MissingEngineDialog {
  std::string title;
  std::string content;  // may hold one <a href="...">...</a> link
  std::string link;
};

class WebViewCreation {
 public:
  virtual ~WebViewCreation() = default;

  virtual bool EngineAvailable() = 0;
  virtual void ShowMissingEngineDialog(const MissingEngineDialog& dialog) = 0;

  virtual Result<WindowId> CreateWindow(const WindowParams& window_params) = 0;
  virtual Result<ContextId> CreateContext(const ContextOptions& options) = 0;
  virtual Result<ViewId> CreateView(WindowId window, ContextId context, const ViewOptions& options,
                                    const WebViewHandlers& handlers) = 0;
  virtual Status SetPreferredColorScheme(ViewId view, config::Theme theme) = 0;
  // Bool settings use `enabled`; kUserAgent uses `text`.
  virtual Status ApplySetting(ViewId view, Setting setting, bool enabled, const std::string& text) = 0;
  virtual Status ConnectHandler(ViewId view, Handler handler) = 0;
  virtual Status AddDocumentStartScript(ViewId view, const std::string& script, bool main_frame_only) = 0;
  virtual Status Navigate(ViewId view, const std::string& url) = 0;
  virtual Status LoadHtml(ViewId view, const std::string& html) = 0;
  // Evaluates `script` in the main frame of the view; the result and any
  // exception are ignored. Fails only when the view does not exist.
  virtual Status EvaluateScript(ViewId view, const std::string& script) = 0;
};

}  // namespace orvane::engine
