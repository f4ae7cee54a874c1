/*
 * Runs top-level windows and web views on GTK 3 and WebKitGTK behind the EngineAdapter interface.
 * Callers hold numeric ids; maps turn an id into widgets and state, and the destroy signals of
 * GTK, not the methods that ask for a close, take the entries out and raise the matching event. A
 * window and a context have to exist before a view can join them. Signals of a view go to its own
 * handlers, while window, theme and drag changes go to one shared event hook. Scheme requests and
 * page messages are passed out with a reply callback, and the reply returns to the main loop
 * before it touches WebKit.
 */
#include "engine/webkit_engine.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/window_label_key.h"

#include "engine/request_limits.h"
#include "engine/desktop_notifications_webkit.h"
#include "engine/download_bar_webkit.h"
#include "engine/frame_channel_protocol.h"
#include "engine/gtk_window_queries.h"
#include "engine/page_recovery_hook.h"
#include "engine/permission_prompt_webkit.h"
#include "engine/view_input_webkit.h"
#include "support/log.h"

namespace orvane::host {
namespace {

// Holds one GObject reference.
template <class T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* p) : p_(p) {}  // adopts
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  // The source is emptied, so one destructor alone gives the reference back.
  GRef(GRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~GRef() {
    if (p_) g_object_unref(p_);
  }
  // Borrowed: the caller gets no reference of its own and must not unref the result.
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// WEBKIT_EXEC_PATH wins over the folder set at build time. With the variable at /opt/wk the result
// is /opt/wk/WebKitWebProcess; whether such a file exists is left to EngineAvailable.
std::string WebProcessPath() {
  if (const char* dir = std::getenv("WEBKIT_EXEC_PATH")) return std::string(dir) + "/WebKitWebProcess";
  return std::string(ORVANE_WEBKIT_EXEC_DIR) + "/WebKitWebProcess";
}

// The folder of the web process extension that serves the page message
// channel: beside the program, in the installed tree, or in the build tree.
std::optional<std::string> WebExtensionDir() {
  std::vector<std::string> candidates;
  char self[PATH_MAX];
  // readlink writes no terminating zero, so one byte is kept back for the one added below. When it
  // fails, n is -1 and the build tree is the only candidate.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = '\0';
    gchar* dir = g_path_get_dirname(self);
    candidates.push_back(std::string(dir) + "/web-extensions");
    candidates.push_back(std::string(dir) + "/../" ORVANE_INSTALLED_WEB_EXTENSION_SUBDIR);
    g_free(dir);
  }
  candidates.push_back(ORVANE_BUILD_WEB_EXTENSION_DIR);
  for (const std::string& dir : candidates) {
    // Tests the module file itself and not just the folder, so a folder without a readable module
    // is passed over. The first match wins, which puts the copy beside the program ahead of the
    // installed and build trees.
    if (access((dir + "/" + frame_channel::kModuleFile).c_str(), R_OK) == 0) return dir;
  }
  return std::nullopt;
}

// Programs the web process sandbox needs (bubblewrap and the D-Bus proxy).
std::vector<std::string> MissingSandboxTools() {
  // Filled in the order of the search; an empty result means both programs were found on the PATH.
  // CreateContext joins the names into its error text.
  std::vector<std::string> missing;
  for (const char* tool : {"bwrap", "xdg-dbus-proxy"}) {
    gchar* found = g_find_program_in_path(tool);
    if (!found) missing.push_back(tool);
    g_free(found);
  }
  return missing;
}

struct ViewState;

// Both widgets are borrowed. GTK keeps a top-level window alive until it is destroyed, and
// OnWindowDestroyed removes this entry at that moment. The container is the vertical box that
// fills the window and into which CreateView packs the web views.
struct WindowState {
  GtkWidget* window = nullptr;
  GtkWidget* container = nullptr;
};

// Lives on the heap at a fixed address, because signal handlers and the widget's object data hold
// plain pointers to it. It must not be moved or copied to another place while the view exists.
struct ViewState {
  WebKitWebView* view = nullptr;
  // Borrowed: the view holds the reference that keeps the manager alive.
  WebKitUserContentManager* content = nullptr;
  WebViewHandlers handlers;
  std::string label;
  // Read each time a context menu is about to open, so a change through ApplySetting counts from
  // the next menu on.
  bool context_menus = true;
};

// WebKit keeps the address of this object as the user data of the registered scheme. Registering
// the same name again in a context therefore replaces the scheme inside it and leaves the object
// where it is.
struct SchemeState {
  CustomScheme scheme;
};

// Runs `job` on the main thread: at once when called there, otherwise when the
// main loop next turns.
void OnMainThread(std::function<void()> job) {
  // The job is moved to the heap because this call may return before the job runs. GLib calls the
  // last function when it is done with the data, on the direct path and on the queued one, so the
  // job is freed once.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Makes the source run once; the other return value would repeat the job on every turn of
        // the loop.
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)), +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Replies to `request` with `reply`. The headers go on the response itself:
// fetch sees no content type set only through the request's own setter.
void FinishWithResponse(WebKitURISchemeRequest* request, const SchemeResponse& reply) {
  gsize size = reply.body.size();
  // Copies the body, so the stream stays readable after `reply` is gone. The stream holds its own
  // reference to the bytes, which is why the one made here is given up right after.
  GBytes* bytes = g_bytes_new(reply.body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(reply.status),
                                        reply.reason.empty() ? nullptr : reply.reason.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : reply.headers) {
    // Header names are compared without regard to case, so "content-type" sets the type as well.
    // The header is appended to the list below in either case.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    // Appends instead of replacing: a reply that carries the same header name twice keeps both
    // values.
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Ends `request` as a failed load: the page's fetch rejects with a network
// error and reads nothing.
void FinishRefused(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "request refused");
  webkit_uri_scheme_request_finish_error(request, error);
  // The call above does not take over the error, so it is freed here.
  g_error_free(error);
}

// One custom-scheme request while the host holds it. It is finished once, by a
// reply or a refusal; when the last holder lets go without finishing it, it is
// refused then. Either way the engine's request, and the body the engine keeps
// with it, are released at once instead of living as long as the process. The
// engine's request is finished and released on the main thread only, whichever
// thread replies or lets go.
class PendingSchemeRequest {
 public:
  // Takes its own reference, because the request has to survive the signal-like callback that
  // delivered it until a reply comes.
  explicit PendingSchemeRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  // A copy would give up the same reference a second time, so holders share one object through a
  // shared_ptr.
  PendingSchemeRequest(const PendingSchemeRequest&) = delete;
  PendingSchemeRequest& operator=(const PendingSchemeRequest&) = delete;

  // The job works on copies of the pointer and the flag, since this object is already gone when a
  // queued job runs. Capturing `this` here would read freed memory.
  ~PendingSchemeRequest() {
    WebKitURISchemeRequest* request = request_;
    const bool unanswered = !finished_.load();
    OnMainThread([request, unanswered] {
      if (unanswered) FinishRefused(request);
      g_object_unref(request);
    });
  }

  // The body, at most `limit` + 1 bytes of it (the rest is never read). Main
  // thread, before the request is finished.
  std::string ReadBody(std::size_t limit) const {
    std::string out;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request_);
    if (!stream) return out;
    // One byte more than the limit lets the caller tell a full body from one that is too long:
    // with a limit of 10, a result of 11 bytes means too long. The largest possible limit is used
    // as it is, since adding 1 would wrap to 0 and nothing would be read.
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    char buf[65536];
    while (out.size() < most) {
      // Asks for no more than is still wanted. With a limit of 100000, `most` is 100001: a first
      // read that fills the buffer brings 65536 bytes and the next asks for 34465. The call blocks
      // until data is there.
      gssize n = g_input_stream_read(stream, buf, std::min(sizeof buf, most - out.size()), nullptr, nullptr);
      // 0 is the end of the body and -1 an error; both stop the loop, and the caller gets what was
      // read up to then.
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    g_object_unref(stream);
    return out;
  }

  // The first call finishes the request; later ones do nothing. Any thread.
  void Finish(SchemeResponse response) {
    // The exchange sets the flag and reads its old value in one step, so of two threads replying
    // at the same time only one goes on.
    if (finished_.exchange(true)) return;
    // The job needs a reference of its own: the last holder may let go right after this call, and
    // the destructor's release must not end the request before the queued reply has run.
    auto* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_));
    OnMainThread([request, response = std::move(response)] {
      if (response.refused) {
        FinishRefused(request);
      } else {
        FinishWithResponse(request, response);
      }
      g_object_unref(request);
    });
  }

 private:
  WebKitURISchemeRequest* request_;  // one reference, given up by the destructor
  std::atomic<bool> finished_{false};
};

// A file drag over a web view whose drops the host takes over. GTK reports
// leave before drop, so a leave is held back until the main loop is idle and
// dropped if the drop follows.
struct DropState {
  class WebKitEngine* engine = nullptr;
  WindowId window = 0;
  ViewId view = 0;
  // Borrowed. The entry is erased in OnViewDestroyed, when the widget is on its way out.
  GtkWidget* widget = nullptr;
  GdkDragContext* drag = nullptr;  // the drag in progress, referenced
  std::vector<std::string> paths;
  bool have_paths = false;  // the drag's file list has arrived
  bool refused = false;     // the drag carries no file
  bool entered = false;     // drag-enter was reported
  // The user let go before the file list arrived; OnDragData then completes or refuses the drop.
  bool drop_pending = false;
  int x = 0, y = 0;         // logical, relative to the view
  // Id of the idle source that will report a held leave; 0 while no leave is held.
  guint leave_source = 0;

  // Also removes a held idle source, which would otherwise run later with a pointer to freed
  // state.
  ~DropState() { Reset(); }
  // Forgets the drag but keeps the engine, ids and widget, so the same state serves the next drag
  // over this view. Anything needed for an event has to be taken out first, since the paths are
  // cleared here.
  void Reset() {
    if (leave_source) g_source_remove(leave_source);
    leave_source = 0;
    if (drag) g_object_unref(drag);
    drag = nullptr;
    paths.clear();
    have_paths = refused = entered = drop_pending = false;
  }
};

// Last size and position reported for a window, in physical pixels.
struct WindowTrack {
  // No real window has these values, so the first geometry seen differs from them and is reported.
  int width = -1, height = -1;
  int x = INT_MIN, y = INT_MIN;
};

// Handles everything on the main thread; only the scheme and message replies may come from
// elsewhere. Pointers to this object are stored in signal connections and in the object data of
// widgets, so it must stay at one address.
class WebKitEngine final : public EngineAdapter {
 public:
  explicit WebKitEngine(WebKitEngineHooks hooks) : hooks_(std::move(hooks)) {}
  ~WebKitEngine() override {
    // The settings object belongs to GTK and outlives the engine, so a handler that points here
    // has to be disconnected.
    if (theme_watched_) g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
  }

  // Checks only that the file is there and may be executed; the process is not started.
  bool EngineAvailable() override { return access(WebProcessPath().c_str(), X_OK) == 0; }

  void ShowMissingEngineDialog(const MissingEngineDialog& d) override {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, nullptr);
    gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
    // The text is read as Pango markup, which is what makes links in it possible. Plain text
    // placed in it needs its markup characters escaped.
    gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), d.content.c_str());
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    // The dialog gives no direct access to its text label, so the labels among the direct children
    // of the message area are connected instead.
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* l = children; l; l = l->next) {
      if (GTK_IS_LABEL(l->data)) {
        g_signal_connect(l->data, "activate-link",
                         G_CALLBACK(+[](GtkLabel*, const gchar* uri, gpointer self) -> gboolean {
                           auto* engine = static_cast<WebKitEngine*>(self);
                           if (engine->hooks_.open_url) engine->hooks_.open_url(uri);
                           // Tells GTK that the link is dealt with, so its own handler does not
                           // open it as well.
                           return TRUE;
                         }),
                         this);
      }
    }
    g_list_free(children);
    // Blocks in a nested main loop until the user closes the dialog; the link handler can run
    // during this time and needs the engine alive.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }

  // Builds the window hidden, enters it in windows_, connects its signals and shows it last. This
  // order matters: showing a window sets off size and focus signals, and their handlers look up
  // the id by widget and ignore a window that is not yet entered.
  Result<WindowId> CreateWindow(const WindowParams& s) override {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), s.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(s.width), static_cast<int>(s.height));
    GdkGeometry geometry{};
    int hints = 0;
    // One minimum may be given without the other. The missing one becomes 0, which sets no lower
    // bound in that direction.
    if (s.min_width || s.min_height) {
      geometry.min_width = static_cast<int>(s.min_width.value_or(0));
      geometry.min_height = static_cast<int>(s.min_height.value_or(0));
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (s.max_width || s.max_height) {
      // A missing maximum becomes G_MAXSHORT, 32767 pixels, as good as no limit. A maximum width
      // of 800 alone gives 800 by 32767. GTK reads the two maximum fields together, so neither may
      // stay at 0.
      geometry.max_width = static_cast<int>(s.max_width.value_or(G_MAXSHORT));
      geometry.max_height = static_cast<int>(s.max_height.value_or(G_MAXSHORT));
      hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints) gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GdkWindowHints(hints));
    gtk_window_set_resizable(GTK_WINDOW(window), s.resizable);
    gtk_window_set_deletable(GTK_WINDOW(window), s.closable);
    gtk_window_set_decorated(GTK_WINDOW(window), s.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(window), s.always_on_top);
    gtk_window_set_keep_below(GTK_WINDOW(window), s.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), s.skip_taskbar);
    if (s.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    // Only decides whether the window takes the focus when it appears; it can still be focused
    // later.
    gtk_window_set_focus_on_map(GTK_WINDOW(window), s.focus);
    if (s.icon.rgba && s.icon.width > 0) {
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(s.icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, s.icon.width,
                                                   s.icon.height, s.icon.width * 4, nullptr, nullptr);
      gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
      g_object_unref(pixbuf);
    }
    GtkWidget* container = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), container);
    gtk_widget_show(container);

    // Windows, contexts and views draw from the same counter, so a number given to one kind is not
    // given to another.
    WindowId id = next_id_++;
    windows_[id] = WindowState{window, container};
    gtk::RememberWindowParams(window, s);
    g_object_set_data(G_OBJECT(window), "orvane-engine", this);
    // Menus: the menu backend finds the window by its label.
    g_object_set_data_full(G_OBJECT(window), kGtkWindowLabelKey, g_strdup(s.label.c_str()), g_free);
    // Every way of closing ends in this signal, so the bookkeeping is done there and not in the
    // code that asks for the close.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                       static_cast<WebKitEngine*>(self)->OnWindowDestroyed(w);
                     }),
                     this);
    WatchWindow(id, window);
    // Asked for before the window is shown, so that it comes up in that state instead of changing
    // to it in view.
    if (s.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
    if (s.maximized) gtk_window_maximize(GTK_WINDOW(window));
    if (s.visible) gtk_widget_show(window);
    return id;
  }

  // Asks the desktop's color-scheme setting first and falls back to the name of the GTK theme
  // where that setting does not exist. The result holds a value on both paths.
  std::optional<app::Theme> SystemTheme() override {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source) {
      // The schema and the key are looked up first because GSettings ends the program when asked
      // for a schema that is not installed or a key it does not have.
      GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
      if (schema) {
        bool has_key = g_settings_schema_has_key(schema, "color-scheme");
        g_settings_schema_unref(schema);
        if (has_key) {
          GSettings* settings = g_settings_new("org.gnome.desktop.interface");
          gchar* scheme = g_settings_get_string(settings, "color-scheme");
          // Only "prefer-dark" means dark; "default" and "prefer-light" both give the light theme.
          bool dark = scheme && std::string(scheme) == "prefer-dark";
          g_free(scheme);
          g_object_unref(settings);
          return dark ? app::Theme::kDark : app::Theme::kLight;
        }
      }
    }
    gchar* theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &theme_name, nullptr);
    // Goes by the end of the name, in lower case: "Adwaita-dark" is dark, "Adwaita" is light.
    bool dark = theme_name && g_str_has_suffix(theme_name, "-dark");
    g_free(theme_name);
    return dark ? app::Theme::kDark : app::Theme::kLight;
  }

  // The theme is remembered with the window, but the switch set here covers the whole process, so
  // the latest call decides how all windows look. What is remembered keeps OnThemeSetting from
  // handing the switch back to the desktop.
  void SetWindowTheme(WindowId id, app::Theme theme) override {
    if (auto w = windows_.find(id); w != windows_.end()) gtk::RememberWindowTheme(w->second.window, theme);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", theme == app::Theme::kDark,
                 nullptr);
  }

  // Puts together storage, proxy, sandbox, web extension and languages before any view uses the
  // context. A missing sandbox program makes the whole call fail, whereas a missing web extension
  // is only logged and leaves the context without the page message channel.
  Result<ContextId> CreateContext(const ContextOptions& o) override {
    WebKitWebsiteDataManager* manager = nullptr;
    if (o.profile_folder) {
      std::string data = *o.profile_folder;
      std::string cache = data + "/cache";
      manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                cache.c_str(), nullptr);
      std::string cookies = data + "/cookies.sqlite";
      // Creates the folder for the user alone, before the cookie storage is pointed at a file
      // inside it.
      g_mkdir_with_parents(data.c_str(), 0700);
      webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                   cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    } else {
      // Without a profile folder WebKit picks its default folders, and since no cookie file is
      // named, cookies last only as long as the process.
      manager = webkit_website_data_manager_new(nullptr);
    }
    if (o.proxy) {
      // A proxy kind other than kHttp is taken as SOCKS5.
      std::string uri = std::string(o.proxy->kind == ProxyKind::kHttp ? "http://" : "socks5://") + o.proxy->host +
                        ":" + std::to_string(o.proxy->port);
      WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(uri.c_str(), nullptr);
      webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
      webkit_network_proxy_settings_free(proxy);
    }
    // Every web process runs in WebKit's sandbox (its own namespaces, a
    // seccomp filter, only the files the engine needs), so a page that breaks
    // the engine still cannot read the user's files.
    if (std::vector<std::string> missing = MissingSandboxTools(); !missing.empty()) {
      // No context has taken the manager yet, so this path has to release it itself.
      g_object_unref(manager);
      std::string names;
      for (const std::string& tool : missing) names += (names.empty() ? "" : ", ") + tool;
      return Error("the web process sandbox cannot start: " + names +
                   " not found (install the bubblewrap and xdg-dbus-proxy packages)");
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference from here on.
    g_object_unref(manager);
    // Has to be set before the first web process of the context starts, which happens no earlier
    // than the first view.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    // The engine's own user interface: downloads and permission prompts.
    webkit_ui::AttachPermissionStore(context, o.profile_folder);
    webkit_ui::WatchDownloads(context);
    if (std::optional<std::string> dir = WebExtensionDir()) {
      // Inside the sandbox the folder would not be visible, and the web process could not load the
      // module. TRUE makes it read-only there.
      webkit_web_context_add_path_to_sandbox(context, dir->c_str(), TRUE);
      web_extension_dir_ = *dir;
      // The signal comes when a web process is about to start, which is when WebKit wants the
      // folder and the start data. The folder is read from a member, because the local string is
      // gone by then.
      g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext* c, gpointer self) {
                         auto* engine = static_cast<WebKitEngine*>(self);
                         webkit_web_context_set_web_extensions_directory(c, engine->web_extension_dir_.c_str());
                         // Tells the extension the largest message size, so that both processes
                         // work with the same limit.
                         webkit_web_context_set_web_extensions_initialization_user_data(
                             c, g_variant_new_uint64(bridge::kMaxMessageBytes));
                       }),
                       this);
    } else {
      log::Error(std::string("the page message channel is unavailable: ") + frame_channel::kModuleFile +
                 " was not found beside the program or in " ORVANE_BUILD_WEB_EXTENSION_DIR);
    }
    if (!o.language.empty()) {
      // The list has to end with a null pointer; it holds the one language asked for.
      const gchar* languages[] = {o.language.c_str(), nullptr};
      webkit_web_context_set_preferred_languages(context, languages);
    }
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    ContextId id = next_id_++;
    // Takes over the reference from the creation of the context and keeps it until the engine is
    // destroyed.
    contexts_.emplace(id, GRef<WebKitWebContext>(context));
    return id;
  }

  // Registers the scheme with WebKit on the first call for a context and name. Later calls only
  // swap the stored scheme, and requests that come after that go to the new handler.
  Status RegisterScheme(ContextId context_id, const CustomScheme& scheme) override {
    auto it = contexts_.find(context_id);
    if (it == contexts_.end()) return Error("unknown web context");
    WebKitWebContext* context = it->second.get();
    // The context is part of the key because the same scheme may be served differently in two
    // contexts: scheme "app" in context 3 has the key "3/app".
    std::string key = std::to_string(context_id) + "/" + scheme.name;
    if (schemes_.count(key)) {
      schemes_[key]->scheme = scheme;
      return Ok();
    }
    auto state = std::make_unique<SchemeState>(SchemeState{scheme});
    webkit_web_context_register_uri_scheme(
        context, scheme.name.c_str(),
        +[](WebKitURISchemeRequest* request, gpointer data) {
          // The user data slot is taken by the scheme state, so the engine is found through the
          // view that sent the request. CreateView stores it there under the same name.
          static_cast<WebKitEngine*>(g_object_get_data(G_OBJECT(webkit_uri_scheme_request_get_web_view(request)),
                                                       "orvane-engine"))
              ->OnSchemeRequest(static_cast<SchemeState*>(data), request);
        },
        state.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Marks the scheme as secure, so its pages are not treated as insecure content, and in the
    // next call as open to cross-origin requests, so fetch from another origin is governed by the
    // CORS headers of the reply.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.name.c_str());
    // Moving the unique_ptr leaves the object itself in place, so the address given to WebKit
    // above stays valid.
    schemes_[key] = std::move(state);
    return Ok();
  }

  // Both ids have to be known, otherwise nothing is created. The state is made before the signals
  // are connected, because they take its address, and it is stored in views_ after the widget has
  // been packed and equipped.
  Result<ViewId> CreateView(WindowId window_id, ContextId context_id, const ViewOptions& o,
                            const WebViewHandlers& handlers) override {
    auto w = windows_.find(window_id);
    auto c = contexts_.find(context_id);
    if (w == windows_.end() || c == contexts_.end()) return Error("unknown window or web context");
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Context, content manager and private mode can be given only while the view is being
    // constructed, so they are passed here and not set afterwards.
    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", c->second.get(),
                                                "user-content-manager", content, "is-ephemeral",
                                                o.private_mode ? TRUE : FALSE, nullptr));
    // The view now holds the manager; the plain pointer kept in the state lives as long as the
    // view does.
    g_object_unref(content);
    if (o.default_background) SetColor(WEBKIT_WEB_VIEW(widget), *o.default_background);
    auto state = std::make_unique<ViewState>();
    state->view = WEBKIT_WEB_VIEW(widget);
    state->content = content;
    state->handlers = handlers;
    state->label = o.label;
    ViewId id = next_id_++;
    g_object_set_data(G_OBJECT(widget), "orvane-engine", this);
    // OnSchemeRequest reads this to name the view that a request came from.
    g_object_set_data(G_OBJECT(widget), "orvane-view", state.get());
    g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget* view, gpointer self) {
                       static_cast<WebKitEngine*>(self)->OnViewDestroyed(view);
                     }),
                     this);
    // A web process that cannot start (the sandbox needs bubblewrap and user
    // namespaces) or that dies leaves the view blank: say why.
    g_signal_connect(widget, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
                       // An end that the program itself asked for is no failure and is not logged.
                       if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
                       log::Error(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                      ? "the web process ended: it exceeded its memory limit"
                                      : "the web process could not start or crashed; its sandbox needs bubblewrap "
                                        "(bwrap), xdg-dbus-proxy and user namespaces on this machine");
                     }),
                     nullptr);
    // A page whose web process ends, or whose host cannot be reached, does not
    // leave the window blank or on the engine's error page.
    WatchPageRecovery(WEBKIT_WEB_VIEW(widget));
    g_signal_connect(widget, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                    gpointer s) -> gboolean { return !static_cast<ViewState*>(s)->context_menus; }),
                     state.get());
    // Expands and fills, so a single view takes the whole box and several views are stacked and
    // share its height.
    gtk_box_pack_start(GTK_BOX(w->second.container), widget, TRUE, TRUE, 0);
    gtk_widget_show(widget);
    webkit_ui::AttachPermissionPrompts(WEBKIT_WEB_VIEW(widget), w->second.container, o.permission_origins);
    webkit_ui::ShowDesktopNotifications(WEBKIT_WEB_VIEW(widget));
    // Browser shortcuts for keys the page leaves alone, find in page, pinch zoom.
    view_input::Install(WEBKIT_WEB_VIEW(widget));
    // Ownership moves to the map, while the object stays at the address the signal handlers were
    // given.
    views_[id] = std::move(state);
    if (o.drop_target) WatchDrops(window_id, id, widget);
    return id;
  }

  // The view id makes no difference: the switch is one for the process, so pages in other views
  // change as well.
  Status SetPreferredColorScheme(ViewId, app::Theme theme) override {
    // WebKitGTK derives the page's prefers-color-scheme from the GTK theme variant.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", theme == app::Theme::kDark,
                 nullptr);
    return Ok();
  }

  Status SetBackground(ViewId id, app::Rgba color) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    SetColor(v->view, color);
    return Ok();
  }

  // `text` is read for the user agent only, and `enabled` for the other settings. Settings that
  // have no counterpart in WebKitGTK return Ok without doing anything, so callers can send the
  // same list to any engine.
  Status ApplySetting(ViewId id, Setting setting, bool enabled, const std::string& text) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    WebKitSettings* s = webkit_web_view_get_settings(v->view);
    switch (setting) {
      case Setting::kStatusBar:               // WebKitGTK shows no status bar of its own
      case Setting::kGeneralAutofill:         // no autofill in WebKitGTK
      case Setting::kNonClientRegionSupport:  // app-region is not interpreted by WebKitGTK
        break;
      case Setting::kDefaultContextMenus:
        v->context_menus = enabled;
        break;
      case Setting::kZoomControl:  // WebKitGTK has no Ctrl+wheel or keyboard zoom of its own
        break;
      case Setting::kPinchZoom:
        view_input::SetPinchZoom(v->view, enabled);
        break;
      case Setting::kDevTools:
        webkit_settings_set_enable_developer_extras(s, enabled);
        break;
      case Setting::kScriptEnabled:
        webkit_settings_set_enable_javascript(s, enabled);
        break;
      case Setting::kUserAgent:
        webkit_settings_set_user_agent(s, text.c_str());
        break;
      case Setting::kBrowserAcceleratorKeys:
        view_input::SetBrowserKeys(v->view, enabled);
        break;
      case Setting::kSwipeNavigation:
        webkit_settings_set_enable_back_forward_navigation_gestures(s, enabled);
        break;
    }
    return Ok();
  }

  // Connects one kind of event, using the handlers copied into the view's state by CreateView.
  // Each call adds a connection, so asking twice for the same kind would report its events twice.
  Status ConnectHandler(ViewId id, Handler handler) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    GObject* view = G_OBJECT(v->view);
    switch (handler) {
      case Handler::kWindowCloseRequest:
        // window.close() in the page removes the web view; the window frame stays.
        g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* wv, gpointer) {
                           // Leads to OnViewDestroyed, which removes the state and raises the
                           // event.
                           gtk_widget_destroy(GTK_WIDGET(wv));
                         }),
                         nullptr);
        break;
      case Handler::kDocumentTitleChanged:
        g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* wv, GParamSpec*, gpointer s) {
                           auto* st = static_cast<ViewState*>(s);
                           const char* title = webkit_web_view_get_title(wv);
                           // A page without a title is reported with an empty text, since a
                           // std::string cannot be made from null.
                           if (st->handlers.title_changed) st->handlers.title_changed(title ? title : "");
                         }),
                         v);
        break;
      case Handler::kPageLoad:
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* wv, WebKitLoadEvent e, gpointer s) {
                           auto* st = static_cast<ViewState*>(s);
                           if (!st->handlers.page_load) return;
                           const char* uri = webkit_web_view_get_uri(wv);
                           // Started: the new document replaced the old one (committed).
                           if (e == WEBKIT_LOAD_COMMITTED) {
                             st->handlers.page_load(PageLoadEvent::kStarted, uri ? uri : "");
                           }
                           if (e == WEBKIT_LOAD_FINISHED) st->handlers.page_load(PageLoadEvent::kFinished, uri ? uri : "");
                         }),
                         v);
        break;
      case Handler::kNavigationStarting:
        // Without this connection WebKit decides on its own and loads what the page asks for.
        g_signal_connect(view, "decide-policy", G_CALLBACK(&WebKitEngine::OnDecidePolicy), v);
        break;
      case Handler::kNewWindowRequest:
        // Handled without providing a window: nothing opens and window.open yields null.
        g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action,
                                                       gpointer s) -> GtkWidget* {
                           WebKitURIRequest* req = webkit_navigation_action_get_request(action);
                           OnNewWindowRequest(*static_cast<ViewState*>(s), webkit_uri_request_get_uri(req));
                           return nullptr;
                         }),
                         v);
        break;
      case Handler::kDownloadStarting:
        g_signal_connect(webkit_web_view_get_context(v->view), "download-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitDownload*, gpointer s) {
                           auto* st = static_cast<ViewState*>(s);
                           if (st->handlers.download_started) st->handlers.download_started();
                         }),
                         v);
        break;
      case Handler::kCommandMessage:
        // window.ipc is defined in every frame by the web process extension,
        // which sends each message with its frame's URL (frame_channel_protocol.h).
        g_signal_connect(view, "user-message-received", G_CALLBACK(&WebKitEngine::OnUserMessage), v);
        break;
    }
    return Ok();
  }

  Status AddDocumentStartScript(ViewId id, const std::string& script, bool main_frame_only) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    // The two null lists of allowed and blocked addresses mean that the script is not limited to
    // certain pages. It runs before the page's own scripts, in documents loaded after this call.
    WebKitUserScript* user_script = webkit_user_script_new(
        script.c_str(), main_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(v->content, user_script);
    // The content manager keeps its own reference to the script.
    webkit_user_script_unref(user_script);
    return Ok();
  }

  Status Navigate(ViewId id, const std::string& url) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    NoteNavigation(v->view, url);
    webkit_web_view_load_uri(v->view, url.c_str());
    return Ok();
  }

  Status LoadHtml(ViewId id, const std::string& html) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    // With no base address the document counts as about:blank, so relative links in the text have
    // nothing to resolve against.
    webkit_web_view_load_html(v->view, html.c_str(), nullptr);
    return Ok();
  }

  Status EvaluateScript(ViewId id, const std::string& script) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    // The length is passed along, so the script need not end at the first zero byte. No callback
    // is given: Ok means that the script was handed over, and neither its result nor an error in
    // it comes back.
    webkit_web_view_evaluate_javascript(v->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    return Ok();
  }

  // Turns false as soon as the widget's destroy signal has been handled, before kViewDestroyed is
  // raised.
  bool HasView(ViewId id) const override { return views_.count(id) != 0; }

  void SetVisible(ViewId id, bool visible) override {
    if (ViewState* v = View(id)) gtk_widget_set_visible(GTK_WIDGET(v->view), visible);
  }

  void Focus(ViewId id) override {
    if (ViewState* v = View(id)) gtk_widget_grab_focus(GTK_WIDGET(v->view));
  }

  // There is one hook for the whole engine, and a new one replaces the old. Without a hook events
  // are dropped and a close request lets the window close.
  void SetWindowEventHook(WindowEventHook hook) override { window_events_ = std::move(hook); }

  // The second argument has no effect here; the origin depends on the scheme name alone.
  std::string SchemeOrigin(const std::string& scheme, bool) const override { return scheme + "://localhost"; }

  // ---- Window, web view, display and pointer queries and changes for the
  // command families; the GTK work is in gtk_window_queries_gtk.cpp. ----
  Result<WindowFacts> QueryWindow(WindowId id) override {
    GtkWidget* window = Window(id);
    if (!window) return Error("unknown window");
    // The lookup cannot add an entry, because Window has just found this id.
    return gtk::QueryWindow(window, windows_[id].container);
  }

  Result<std::pair<LogicalRect, double>> ViewBounds(ViewId id) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    // The parent is the window's box, which is what the position is measured against. A view that
    // has been taken out of its window has no parent.
    GtkWidget* container = gtk_widget_get_parent(GTK_WIDGET(v->view));
    if (!container) return Error("the webview is not inside a window");
    return gtk::ViewBounds(GTK_WIDGET(v->view), container);
  }

  std::vector<MonitorFacts> Monitors() override { return gtk::Monitors(); }
  std::optional<MonitorFacts> PrimaryMonitor() override { return gtk::PrimaryMonitor(); }

  std::optional<MonitorFacts> MonitorOfWindow(WindowId id) override {
    GtkWidget* window = Window(id);
    return window ? gtk::MonitorOfWindow(window) : std::nullopt;
  }

  std::optional<PointerFacts> Pointer() override { return gtk::Pointer(); }

  Status RunWindowAction(WindowId id, WindowAction action) override {
    GtkWidget* window = Window(id);
    if (!window) return Error("unknown window");
    return gtk::RunWindowAction(window, action);
  }

  Status SetWindowFlag(WindowId id, WindowFlag flag, bool value) override {
    GtkWidget* window = Window(id);
    if (!window) return Error("unknown window");
    return gtk::SetWindowFlag(window, flag, value);
  }

  Status SetWindowTitle(WindowId id, const std::string& title) override {
    GtkWidget* window = Window(id);
    if (!window) return Error("unknown window");
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    return Ok();
  }

  Status SetWindowGeometry(WindowId id, WindowGeometry which, std::optional<LogicalRect> value) override {
    GtkWidget* window = Window(id);
    if (!window) return Error("unknown window");
    return gtk::SetWindowGeometry(window, which, value);
  }

  // Forgets the window's own theme and sets the process-wide switch to the desktop's present theme
  // at once, since OnThemeSetting would act only at the next change.
  Status ClearWindowTheme(WindowId id) override {
    GtkWidget* window = Window(id);
    if (!window) return Error("unknown window");
    gtk::RememberWindowTheme(window, std::nullopt);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 SystemTheme() == app::Theme::kDark, nullptr);
    return Ok();
  }

  Status SetViewZoom(ViewId id, double zoom) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    // A factor, not a percentage: 1.0 is the normal size and 1.5 is half as large again.
    webkit_web_view_set_zoom_level(v->view, zoom);
    return Ok();
  }

  Status CloseView(ViewId id) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    // Runs OnViewDestroyed before it returns, and that frees the state; `v` must not be used after
    // this line.
    gtk_widget_destroy(GTK_WIDGET(v->view));
    return Ok();
  }

  Status PrintView(ViewId id) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    WebKitPrintOperation* op = webkit_print_operation_new(v->view);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v->view));
    // Waits until the user has closed the dialog. For a widget outside a window, the top level is
    // the outermost widget and not a window, so the type is checked before it is used as the
    // parent.
    webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    g_object_unref(op);
    return Ok();
  }

  Status ClearBrowsingData(ViewId id) override {
    ViewState* v = View(id);
    if (!v) return Error("unknown web view");
    // A time span of 0 covers data of any age. The data manager belongs to the context, so other
    // views of that context lose their data too. The work goes on after the return, and nobody is
    // told when it ends.
    webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(v->view), WEBKIT_WEBSITE_DATA_ALL, 0,
                                      nullptr, nullptr, nullptr);
    return Ok();
  }

  GtkWidget* Window(WindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.window;
  }
  // ---- end of the command families' block ----

 private:
  // GDK wants each channel between 0 and 1: 255 becomes 1.0 and 51 becomes 0.2. An alpha of 0 lets
  // what is behind the page show through.
  static void SetColor(WebKitWebView* view, app::Rgba c) {
    GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
    webkit_web_view_set_background_color(view, &rgba);
  }

  // A request for a new browsing context: reported to the supplied handler,
  // if any; no window is ever provided, so nothing opens.
  static void OnNewWindowRequest(ViewState& st, const char* uri) {
    if (log::DebugEnabled()) log::Debug(std::string("new-window request opens nothing: ") + (uri ? uri : ""));
    // Called from the "create" signal and from OnDecidePolicy, so a click with a modifier key and
    // window.open reach the same handler.
    if (st.handlers.new_window) st.handlers.new_window(uri ? uri : "");
  }

  // TRUE tells WebKit that the decision has been made here, FALSE leaves it to WebKit. Only
  // navigation actions are looked at; the other kinds, such as the check of a response, fall
  // through.
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer s) {
    auto* st = static_cast<ViewState*>(s);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      // Ctrl+click, Shift+click, middle click: a request for a new window, not
      // a navigation of this one; like every new-window request it opens nothing.
      if (view_input::AsksForNewWindow(action)) {
        webkit_policy_decision_ignore(decision);
        OnNewWindowRequest(*st, webkit_uri_request_get_uri(request));
        return TRUE;
      }
      // The handler's false stops the load; without a handler the navigation goes ahead.
      if (st->handlers.navigation && !st->handlers.navigation(webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;  // the engine's default: load, or download what it cannot show
  }

  // A page message from the web process extension. The reply is sent once,
  // on the main thread; a message never answered is released there too, and
  // the extension then drops it.
  static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer s) {
    auto* st = static_cast<ViewState*>(s);
    // FALSE leaves a message with another name to other handlers of the signal.
    if (g_strcmp0(webkit_user_message_get_name(message), frame_channel::kMessageName) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!st->handlers.command_message || !parameters ||
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE(frame_channel::kMessageType))) {
      // The message counts as handled but no reference is kept, so it is released without a reply.
      // The type is checked before unpacking because g_variant_get demands an exact match with its
      // format.
      return TRUE;
    }
    const char* uri = nullptr;
    gboolean main_frame = FALSE;
    const char* text = nullptr;
    // The two texts are borrowed from the variant and live no longer than it does. The flag is a
    // gboolean because GLib writes a whole int there; a C++ bool would be too small.
    g_variant_get(parameters, "(&sb&s)", &uri, &main_frame, &text);
    if (log::DebugEnabled()) log::Debug(std::string("page message from ") + uri + (main_frame ? " (top)" : " (frame)"));

    // Owns the message until the reply; released on the main thread.
    struct Pending {
      explicit Pending(WebKitUserMessage* m) : message(WEBKIT_USER_MESSAGE(g_object_ref(m))) {}
      Pending(const Pending&) = delete;
      Pending& operator=(const Pending&) = delete;
      WebKitUserMessage* message;
      bool replied = false;
      // The pointer is copied because a queued job runs after this object is gone.
      ~Pending() {
        WebKitUserMessage* m = message;
        OnMainThread([m] { g_object_unref(m); });
      }
    };
    auto pending = std::make_shared<Pending>(message);
    // Copies of the reply share one Pending, so the message lives until the last copy and the last
    // queued job have let go.
    MessageReply reply = [pending](std::string script) {
      OnMainThread([pending, script = std::move(script)] {
        // Read and set on the main thread only, so a plain bool is enough to let the first reply
        // win whichever thread it came from.
        if (pending->replied) return;
        pending->replied = true;
        webkit_user_message_send_reply(
            pending->message, webkit_user_message_new(frame_channel::kReplyName, g_variant_new_string(script.c_str())));
      });
    };
    st->handlers.command_message(text, MessageSource{uri, main_frame != FALSE}, std::move(reply));
    return TRUE;
  }

  // Copies what the handler needs out of WebKit's request and passes it on with two callbacks, one
  // to read the body and one to answer. The answer may come after this method has returned.
  void OnSchemeRequest(SchemeState* state, WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    auto* vs = static_cast<ViewState*>(g_object_get_data(G_OBJECT(view), "orvane-view"));
    SchemeRequest r;
    r.uri = webkit_uri_scheme_request_get_uri(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    r.method = method ? method : "GET";
    r.path = webkit_uri_scheme_request_get_path(request);
    // The label is empty when the view carries no state, so a handler can tell such a request
    // apart.
    r.webview_label = vs ? vs->label : std::string();
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      SoupMessageHeadersIter iter;
      soup_message_headers_iter_init(&iter, headers);
      const char* name;
      const char* value;
      while (soup_message_headers_iter_next(&iter, &name, &value)) r.headers.emplace_back(name, value);
    }
    // Both callbacks share this object. If the handler drops them without an answer, its
    // destructor refuses the request, and the page does not wait forever.
    auto pending = std::make_shared<PendingSchemeRequest>(request);
    auto read_body = [pending](std::size_t limit) { return pending->ReadBody(limit); };
    auto respond = [pending](SchemeResponse response) { pending->Finish(std::move(response)); };
    state->scheme.handler(r, read_body, respond);
  }

  void OnWindowDestroyed(GtkWidget* window) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->second.window == window) {
        WindowEvent destroyed;
        destroyed.kind = WindowEvent::Kind::kDestroyed;
        destroyed.window = it->first;
        // The entries go before the event is raised, so a hook that asks for this window finds it
        // gone. The id is copied into the event first because the erase ends the iterator, which
        // is also why the loop stops here.
        window_tracks_.erase(it->first);
        windows_.erase(it);
        Raise(destroyed);
        break;
      }
    }
    // Checked after the hook has run: if the hook opened another window, the map is not empty and
    // the program goes on.
    if (windows_.empty() && hooks_.last_window_closed) hooks_.last_window_closed();
  }

  void OnViewDestroyed(GtkWidget* view) {
    for (auto it = views_.begin(); it != views_.end(); ++it) {
      if (GTK_WIDGET(it->second->view) == view) {
        WindowEvent gone;
        gone.kind = WindowEvent::Kind::kViewDestroyed;
        gone.view = it->first;
        // Destroys the drop state while the widget is going away, and with it a held leave that
        // would still use the widget.
        drops_.erase(it->first);
        views_.erase(it);
        Raise(gone);
        break;
      }
    }
  }

  // --- Window and web view events ---

  bool Raise(const WindowEvent& event) { return window_events_ && window_events_(event); }

  // The reverse of Window, by a walk through the map. Signals can still arrive while a window is
  // being torn down; they get no id then, and the callers ignore them.
  std::optional<WindowId> WindowIdOf(GtkWidget* window) const {
    for (const auto& [id, state] : windows_) {
      if (state.window == window) return id;
    }
    return std::nullopt;
  }

  void WatchWindow(WindowId id, GtkWidget* window) {
    window_tracks_[id] = WindowTrack{};
    // Begins with the first window; later calls return at once.
    WatchTheme();
    // The close button, Alt+F4 or the window menu: the window stays open when
    // the receiver says someone else decides.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                       // True from the hook becomes TRUE for GTK, which keeps the window open.
                       // False lets GTK go on and destroy it.
                       return static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kCloseRequested);
                     }),
                     this);
    g_signal_connect(window, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle*, gpointer self) {
                       static_cast<WebKitEngine*>(self)->OnGeometry(w);
                     }),
                     this);
    // A plain move changes no size and so sets off no size-allocate; this signal catches it. FALSE
    // lets GTK process the event too, which it needs for its own resizing.
    g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<WebKitEngine*>(self)->OnGeometry(w);
                       return FALSE;
                     }),
                     this);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kFocused);
                       return FALSE;
                     }),
                     this);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kBlurred);
                       return FALSE;
                     }),
                     this);
    g_signal_connect(window, "notify::scale-factor", G_CALLBACK(+[](GtkWidget* w, GParamSpec*, gpointer self) {
                       static_cast<WebKitEngine*>(self)->OnWindowSignal(w, WindowEvent::Kind::kScaleChanged);
                     }),
                     this);
  }

  // Raises one event for a window and hands back the hook's answer, which only the close request
  // uses. An unknown window gives false, so its close is not held up.
  bool OnWindowSignal(GtkWidget* window, WindowEvent::Kind kind) {
    std::optional<WindowId> id = WindowIdOf(window);
    if (!id) return false;
    WindowEvent event;
    event.kind = kind;
    event.window = *id;
    if (kind == WindowEvent::Kind::kScaleChanged) {
      int scale = gtk_widget_get_scale_factor(window);
      int width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(window), &width, &height);
      // GTK counts in logical pixels, events in physical ones: 800 by 600 at scale 2 is reported
      // as 1600 by 1200.
      event.scale_factor = scale;
      event.width = width * scale;
      event.height = height * scale;
    }
    return Raise(event);
  }

  // Reports a new inner size (after GTK took the allocation) or a new
  // position (the window's frame on the screen), each only when it changed.
  void OnGeometry(GtkWidget* window) {
    std::optional<WindowId> id = WindowIdOf(window);
    if (!id) return;
    WindowTrack& track = window_tracks_[*id];
    int scale = gtk_widget_get_scale_factor(window);
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    width *= scale, height *= scale, x *= scale, y *= scale;
    // The new size is stored before the event goes out. If the hook causes another geometry
    // signal, that one compares against the current size and does not report it again.
    if (width != track.width || height != track.height) {
      track.width = width;
      track.height = height;
      WindowEvent resized;
      resized.kind = WindowEvent::Kind::kResized;
      resized.window = *id;
      resized.width = width;
      resized.height = height;
      Raise(resized);
    }
    // The hook may have destroyed the window; look the track up again.
    auto again = window_tracks_.find(*id);
    // A window that is not realized has no place on the screen yet, so its position is not
    // reported.
    if (again == window_tracks_.end() || !gtk_widget_get_realized(window)) return;
    if (x != again->second.x || y != again->second.y) {
      again->second.x = x;
      again->second.y = y;
      WindowEvent moved;
      moved.kind = WindowEvent::Kind::kMoved;
      moved.window = *id;
      moved.x = x;
      moved.y = y;
      Raise(moved);
    }
  }

  // The desktop's app theme: reported to every window when it changes.
  void WatchTheme() {
    if (theme_watched_) return;
    theme_watched_ = true;
    // The starting point for comparison: without it the first signal could report a theme that has
    // been in force all along.
    last_theme_ = SystemTheme().value_or(app::Theme::kLight);
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                       static_cast<WebKitEngine*>(self)->OnThemeSetting();
                     }),
                     this);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    // On a desktop without this schema or key only the theme name is watched, the same fallback as
    // in SystemTheme.
    if (!schema) return;
    bool has_key = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!has_key) return;
    // Kept in a member because the change signal ends with the settings object.
    desktop_settings_.emplace(g_settings_new("org.gnome.desktop.interface"));
    g_signal_connect(desktop_settings_->get(), "changed::color-scheme",
                     G_CALLBACK(+[](GSettings*, const gchar*, gpointer self) {
                       static_cast<WebKitEngine*>(self)->OnThemeSetting();
                     }),
                     this);
    // GSettings reports changes only of keys read since the handler exists.
    g_free(g_settings_get_string(desktop_settings_->get(), "color-scheme"));
  }

  void OnThemeSetting() {
    app::Theme theme = SystemTheme().value_or(app::Theme::kLight);
    // One change of the desktop theme may set off both watched signals; the second one finds the
    // theme already recorded and ends here. A new theme name of the same brightness also stops
    // here.
    if (theme == last_theme_) return;
    last_theme_ = theme;
    // GTK 3 has one dark-variant switch for the whole process: it follows the
    // system unless a window has a theme of its own.
    bool own_theme = false;
    // A single window with a theme of its own is enough to leave the switch alone. The event is
    // still sent to all windows, with the desktop's theme.
    for (const auto& [id, state] : windows_) own_theme = own_theme || gtk::RememberedWindowTheme(state.window);
    if (!own_theme) {
      g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", theme == app::Theme::kDark,
                   nullptr);
    }
    // The ids are collected first because a hook may open or close windows, and that would disturb
    // a walk through windows_ itself.
    std::vector<WindowId> ids;
    for (const auto& [id, state] : windows_) ids.push_back(id);
    for (WindowId id : ids) {
      WindowEvent changed;
      changed.kind = WindowEvent::Kind::kThemeChanged;
      changed.window = id;
      changed.theme = theme;
      Raise(changed);
    }
  }

  // Takes over file drops on a web view: WebKit's own drop handlers on the
  // widget are blocked, and drags that carry a file list become drag events.
  void WatchDrops(WindowId window, ViewId view, GtkWidget* widget) {
    auto state = std::make_unique<DropState>();
    state->engine = this;
    state->window = window;
    state->view = view;
    state->widget = widget;
    for (const char* name : {"drag-motion", "drag-leave", "drag-drop", "drag-data-received"}) {
      guint signal = g_signal_lookup(name, GTK_TYPE_WIDGET);
      // Matches by signal alone, so it blocks all handlers connected to the widget for that signal
      // so far. It has to come before the connections below, which would otherwise be blocked too.
      g_signal_handlers_block_matched(widget, G_SIGNAL_MATCH_ID, signal, 0, nullptr, nullptr, nullptr);
    }
    DropState* s = state.get();
    g_signal_connect(widget, "drag-motion",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time,
                                    gpointer d) -> gboolean {
                       auto* st = static_cast<DropState*>(d);
                       st->engine->OnDragMotion(*st, drag, x, y, time);
                       // Claims the position for this widget, so GTK goes on to send leave and
                       // drop here. Whether the drag is welcome is told separately through
                       // gdk_drag_status.
                       return TRUE;
                     }),
                     s);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, guint, gpointer d) {
                       auto* st = static_cast<DropState*>(d);
                       // A leave of some other drag is ignored, and so is a second leave while one
                       // is already held.
                       if (st->drag != drag || st->leave_source) return;
                       st->leave_source = g_idle_add(
                           +[](gpointer data) -> gboolean {
                             auto* held = static_cast<DropState*>(data);
                             // Cleared first, because Reset in OnDragLeft would otherwise try to
                             // remove the source that is just running.
                             held->leave_source = 0;
                             held->engine->OnDragLeft(*held);
                             return G_SOURCE_REMOVE;
                           },
                           st);
                     }),
                     s);
    g_signal_connect(widget, "drag-drop",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time,
                                    gpointer d) -> gboolean {
                       auto* st = static_cast<DropState*>(d);
                       st->engine->OnDragDrop(*st, drag, x, y, time);
                       return TRUE;
                     }),
                     s);
    g_signal_connect(widget, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint,
                                    guint time, gpointer d) {
                       auto* st = static_cast<DropState*>(d);
                       st->engine->OnDragData(*st, drag, data, time);
                     }),
                     s);
    drops_[view] = std::move(state);
  }

  // Turns the logical position into physical pixels: 40 at scale 2 becomes 80. The paths go only
  // with enter and drop; over and leave events carry none, which spares copying the list on every
  // motion.
  WindowEvent DragEvent(const DropState& st, WindowEvent::Kind kind) const {
    int scale = gtk_widget_get_scale_factor(st.widget);
    WindowEvent event;
    event.kind = kind;
    event.window = st.window;
    event.view = st.view;
    event.x = st.x * scale;
    event.y = st.y * scale;
    if (kind == WindowEvent::Kind::kDragEnter || kind == WindowEvent::Kind::kDragDrop) event.paths = st.paths;
    return event;
  }

  // The first motion of a new drag starts the state and asks for the file list; later ones update
  // the position. Enter is not reported here but when the list has arrived, and over events wait
  // for that.
  void OnDragMotion(DropState& st, GdkDragContext* drag, int x, int y, guint time) {
    if (st.drag != drag) {
      // Another drag: the last one left for good.
      if (st.leave_source) {
        // The held leave is carried out now, before the state is reset, so that the old drag's
        // leave comes before the new drag's enter.
        g_source_remove(st.leave_source);
        st.leave_source = 0;
        OnDragLeft(st);
      }
      st.Reset();
      // The reference also keeps the address from being reused, so comparing pointers tells one
      // drag from another.
      st.drag = GDK_DRAG_CONTEXT(g_object_ref(drag));
      GdkAtom uris = gdk_atom_intern_static_string("text/uri-list");
      if (g_list_find(gdk_drag_context_list_targets(drag), uris)) {
        // Only asks for the list; the answer comes in OnDragData.
        gtk_drag_get_data(st.widget, drag, uris, time);
      } else {
        st.refused = true;
      }
    } else if (st.leave_source) {
      // Back in after a leave that was not final.
      g_source_remove(st.leave_source);
      st.leave_source = 0;
    }
    st.x = x;
    st.y = y;
    // No action shows the user that a drop is not possible. While the list is still on its way the
    // drag is accepted for the time being.
    gdk_drag_status(drag, st.refused ? GdkDragAction(0) : GDK_ACTION_COPY, time);
    if (st.entered) Raise(DragEvent(st, WindowEvent::Kind::kDragOver));
  }

  void OnDragData(DropState& st, GdkDragContext* drag, GtkSelectionData* data, guint time) {
    // Drops an answer that belongs to an earlier drag, and a second answer for the present one.
    if (st.drag != drag || st.have_paths) return;
    st.have_paths = true;
    if (gchar** uris = gtk_selection_data_get_uris(data)) {
      for (gchar** uri = uris; *uri; ++uri) {
        // Gives null for an address that is not a local file; such entries are skipped and the
        // rest is kept.
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
          st.paths.push_back(path);
          g_free(path);
        }
      }
      g_strfreev(uris);
    }
    if (st.paths.empty()) {
      st.refused = true;
      // The drop was waiting for this list. As it holds no file, the source is told that the drop
      // failed, and the state is cleared for the next drag.
      if (st.drop_pending) {
        gtk_drag_finish(drag, FALSE, FALSE, time);
        st.Reset();
      }
      return;
    }
    st.entered = true;
    Raise(DragEvent(st, WindowEvent::Kind::kDragEnter));
    // A drop that came before the list is completed now, so the hook still sees enter before drop.
    if (st.drop_pending) FinishDrop(st, time);
  }

  void OnDragDrop(DropState& st, GdkDragContext* drag, int x, int y, guint time) {
    // The leave that GTK sends ahead of a drop was held for this case: it is cancelled, and the
    // hook sees the drop without a leave before it.
    if (st.leave_source) {
      g_source_remove(st.leave_source);
      st.leave_source = 0;
    }
    // A drop is refused when it belongs to a drag not seen in motion or to one without files. The
    // source is told in either case, but the state is cleared only if it is about this drag.
    if (st.drag != drag || st.refused) {
      gtk_drag_finish(drag, FALSE, FALSE, time);
      if (st.drag == drag) st.Reset();
      return;
    }
    st.x = x;
    st.y = y;
    if (st.have_paths) {
      FinishDrop(st, time);
    } else {
      st.drop_pending = true;  // reported when the file list arrives
    }
  }

  void FinishDrop(DropState& st, guint time) {
    // Reset gives up the state's reference, yet the drag is still needed to finish it, so one is
    // held here.
    GdkDragContext* drag = GDK_DRAG_CONTEXT(g_object_ref(st.drag));
    // Built before Reset, which clears the paths the event needs.
    WindowEvent dropped = DragEvent(st, WindowEvent::Kind::kDragDrop);
    st.Reset();
    // Reports success and does not ask the source to delete the files, since the drop is a copy.
    gtk_drag_finish(drag, TRUE, FALSE, time);
    g_object_unref(drag);
    // Comes last because the hook may close the view, which frees `st`; by now the drag is
    // finished and nothing here uses it any more.
    Raise(dropped);
  }

  void OnDragLeft(DropState& st) {
    // Saved before Reset clears it. A drag whose enter was not reported, for want of files or
    // because the list had not come, ends without a leave event.
    bool entered = st.entered;
    WindowEvent left = DragEvent(st, WindowEvent::Kind::kDragLeave);
    st.Reset();
    if (entered) Raise(left);
  }

  // The pointer is good until the view's destroy signal is handled, so it should not be kept
  // across calls that may close the view.
  ViewState* View(ViewId id) {
    auto it = views_.find(id);
    return it == views_.end() ? nullptr : it->second.get();
  }

  WebKitEngineHooks hooks_;
  // Starts at 1, so 0 is not handed out and can stand for no window or view, as in the defaults of
  // DropState.
  std::uint64_t next_id_ = 1;
  std::map<WindowId, WindowState> windows_;
  std::map<ContextId, GRef<WebKitWebContext>> contexts_;
  std::map<ViewId, std::unique_ptr<ViewState>> views_;
  // Entries stay for the life of the engine, because WebKit holds their addresses as user data.
  std::map<std::string, std::unique_ptr<SchemeState>> schemes_;
  std::string web_extension_dir_;
  // Window and web view events.
  WindowEventHook window_events_;
  // Made by WatchWindow and erased with the window, so a missing entry tells OnGeometry that the
  // window has gone.
  std::map<WindowId, WindowTrack> window_tracks_;
  std::map<ViewId, std::unique_ptr<DropState>> drops_;
  bool theme_watched_ = false;
  app::Theme last_theme_ = app::Theme::kLight;
  std::optional<GRef<GSettings>> desktop_settings_;
};

}  // namespace

// The class stays private to its namespace; callers own the engine through the interface.
std::unique_ptr<EngineAdapter> CreateWebKitEngine(WebKitEngineHooks hooks) {
  return std::make_unique<WebKitEngine>(std::move(hooks));
}

}  // namespace orvane::host
