/*
 * Makes the engine's windows, web contexts and web views, and carries out the calls that load
 * pages, run scripts and change settings in them. A caller makes a window and a context first and
 * passes both ids to CreateView; the view's id then goes into the later calls, which look it up in
 * the engine's maps and return an error when it is unknown. A context needs a usable sandbox, and
 * it hands its web processes the folder and start data of the page message extension. GTK signals
 * lead back from a widget to the engine through `this` or the view's state passed as handler data.
 */
#include "engine/webkit/engine_adapter_internal.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/webkit/desktop_notifications_webkit.h"
#include "engine/webkit/download_bar_webkit.h"
#include "engine/webkit/frame_channel_protocol.h"
#include "engine/webkit/page_recovery_hook.h"
#include "engine/webkit/permission_prompt_webkit.h"
#include "engine/webkit/sandbox_check.h"
#include "engine/webkit/view_input_webkit.h"
#include "engine/webkit/window_queries_gtk.h"
#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit {

namespace {

// WEBKIT_EXEC_PATH wins over the folder fixed at build time. The result is only a joined path;
// EngineAvailable checks that it can be run.
std::string WebProcessPath() {
  if (const char* dir = std::getenv("WEBKIT_EXEC_PATH")) return std::string(dir) + "/WebKitWebProcess";
  return std::string(ORVANE_WEBKIT_EXEC_DIR) + "/WebKitWebProcess";
}

// The folder of the web process extension that serves the page message
// channel, found from the program's own place: beside it (the build tree, where
// the test and benchmark programs have a link to it), or in the installed tree
// (its library folder, as seen from its program folder). The error names every
// place searched.
Result<std::string> WebExtensionDir() {
  char self[PATH_MAX];
  // readlink adds no terminating zero, so one byte of the buffer is kept free for it and `n` is at
  // most PATH_MAX - 1.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return Error("the program's own path is unknown");
  self[n] = '\0';
  gchar* dir = g_path_get_dirname(self);
  // Order matters, as the first match wins. A program in /opt/app/bin looks in
  // /opt/app/bin/web-extensions, then in the installed folder given relative to /opt/app/bin.
  const std::vector<std::string> candidates = {std::string(dir) + "/web-extensions",
                                               std::string(dir) + "/" ORVANE_WEB_EXTENSION_FROM_BINDIR};
  g_free(dir);
  std::string searched;
  for (const std::string& candidate : candidates) {
    // The test is for the module file itself, not its folder: a folder without the module, or with
    // one that can't be read, is passed over and the search goes on.
    if (access((candidate + "/" + kChannelModuleFile).c_str(), R_OK) == 0) {
      // The sandbox is given the folder itself, not a link to it.
      char real[PATH_MAX];
      // When the path cannot be resolved, the candidate is returned as it was built.
      return std::string(realpath(candidate.c_str(), real) ? real : candidate.c_str());
    }
    searched += (searched.empty() ? "" : ", ") + candidate;
  }
  return Error(std::string(kChannelModuleFile) + " was not found in " + searched);
}

}  // namespace

// Runs `job` on the main thread: at once when called there, otherwise when the
// main loop next turns.
void OnMainThread(std::function<void()> job) {
  // The null context means the default main context. The job is moved to the heap because it may
  // run after this function has returned; GLib calls the delete function once the source is done
  // with it, also when the job ran at once.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Ends the source after one run; otherwise the main loop would call the job again and
        // again.
        return G_SOURCE_REMOVE;
      },
      handoff::HandOff(std::make_unique<std::function<void()>>(std::move(job))),
      handoff::DeleteHandedOff<std::function<void()>>);
}

WebKitEngine::WebKitEngine(EngineHooks hooks) : hooks_(std::move(hooks)) {}

// The default GtkSettings object belongs to GTK and outlives the engine, so handlers that carry
// `this` must be taken off it before the engine's memory goes.
WebKitEngine::~WebKitEngine() {
  if (theme_watched_) g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
}

// Tells only that the web process program exists and may be executed, not that it starts or that
// the sandbox works.
bool WebKitEngine::EngineAvailable() { return access(WebProcessPath().c_str(), X_OK) == 0; }

// Blocks until the user answers. `d.content` is read as Pango markup, so plain text in it needs
// `<` and `&` escaped.
void WebKitEngine::ShowMissingEngineDialog(const MissingEngineDialog& d) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, nullptr);
  gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), d.content.c_str());
  // The message area is a column of labels; its parent is the row that holds it. The icon is
  // packed into that row and then moved to position 0 to stand left of the text.
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  // The error icon beside the text, as a task dialog shows it, and as the window's icon.
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icon, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(gtk_widget_get_parent(area)), icon, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(gtk_widget_get_parent(area)), icon, 0);
  gtk_widget_show(icon);
  gtk_window_set_icon_name(GTK_WINDOW(dialog), "dialog-error");
  // GTK has no call that returns the dialog's labels, so they are found among the area's children.
  // The list belongs to the caller and is freed after the loop; the widgets in it do not.
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* l = children; l; l = l->next) {
    if (GTK_IS_LABEL(l->data)) {
      g_signal_connect(l->data, "activate-link",
                       G_CALLBACK(+[](GtkLabel*, const gchar* uri, gpointer self) -> gboolean {
                         auto* engine = static_cast<WebKitEngine*>(self);
                         if (engine->hooks_.open_url) engine->hooks_.open_url(uri);
                         // TRUE stops GTK from opening the link by itself, so without an
                         // `open_url` hook a click does nothing.
                         return TRUE;
                       }),
                       this);
    }
  }
  g_list_free(children);
  // Runs a nested main loop, so other events are still handled meanwhile. It returns on an answer
  // but leaves the dialog alive, hence the destroy after it.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

Result<WindowId> WebKitEngine::CreateWindow(const WindowParams& s) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), s.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(s.width), static_cast<int>(s.height));
  GdkGeometry geometry{};
  int hints = 0;
  // One given limit is enough to set the hint, and the other side then gets a neutral value: a
  // minimum width of 400 alone gives 400 x 0.
  if (s.min_width || s.min_height) {
    geometry.min_width = static_cast<int>(s.min_width.value_or(0));
    geometry.min_height = static_cast<int>(s.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  // Here the neutral value is G_MAXSHORT: a maximum width of 800 alone gives 800 x 32767. A 0
  // would be taken as a real limit.
  if (s.max_width || s.max_height) {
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
  gtk_window_set_focus_on_map(GTK_WINDOW(window), s.focus);
  if (s.icon.rgba && s.icon.width > 0) {
    // Four bytes per pixel with no padding between rows: an icon 32 pixels wide has rows of 128
    // bytes.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(s.icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, s.icon.width, s.icon.height,
                                                 s.icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);
  }
  // Windows, contexts and views draw from the same counter, which starts at 1, so an id names one
  // object across the three maps and 0 is not handed out.
  WindowId id = next_id_++;
  // The layout is built now because CreateView packs web views into its `views` box.
  windows_[id] = WindowState{window, s.label, BuildWindowLayout(window)};
  RememberWindowParams(window, s);
  g_object_set_data(G_OBJECT(window), "orvane-engine", this);
  g_signal_connect(
      window, "destroy",
      G_CALLBACK(+[](GtkWidget* w, gpointer self) { static_cast<WebKitEngine*>(self)->OnWindowDestroyed(w); }), this);
  // Connected before the window is made fullscreen, maximized or shown, so its handlers are in
  // place for the first changes.
  WatchWindow(id, window);
  // GTK remembers both requests for a window that is not on the screen yet, so it appears in that
  // state instead of changing after it is shown.
  if (s.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));
  if (s.maximized) gtk_window_maximize(GTK_WINDOW(window));
  if (s.visible) gtk_widget_show(window);
  return id;
}

// The order is fixed by WebKit: the data manager is complete before the context is made from it,
// and the sandbox and its extra paths are set before the first web process starts, which is when a
// view comes to use the context.
Result<ContextId> WebKitEngine::CreateContext(const ContextOptions& o) {
  // Every web process runs in WebKit's sandbox (its own namespaces, a seccomp
  // filter, only the files the engine needs), so a page that breaks the engine
  // still cannot read the user's files. WebKit ends the whole program when the
  // sandbox cannot be set up, so it is tried here first, and the user is told.
  if (SandboxVerdict sandbox = CheckSandbox(WebKitSandboxTools()); sandbox.kind != SandboxVerdict::Kind::kUsable) {
    // The dialog runs before the error is returned, so the caller gets the error only after the
    // user has closed it.
    ShowMissingEngineDialog(SandboxDialogTexts(sandbox));
    return Error(SandboxErrorText(sandbox));
  }
  WebKitWebsiteDataManager* manager = nullptr;
  // With a profile folder, site data, cache and cookies live below it. Without one, WebKit's
  // default folders apply and no cookie file is set.
  if (o.profile_folder) {
    std::string data = *o.profile_folder;
    std::string cache = data + "/cache";
    manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                              cache.c_str(), nullptr);
    std::string cookies = data + "/cookies.sqlite";
    // A folder made here can be entered by its owner only; one that already exists keeps its
    // permissions.
    g_mkdir_with_parents(data.c_str(), 0700);
    // WebKit keeps cookies in memory unless it is given a file, so without this call they would be
    // gone at the next start.
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  } else {
    manager = webkit_website_data_manager_new(nullptr);
  }
  if (o.proxy) {
    // Scheme, host and port are joined into one URI; a kind other than kHttp becomes SOCKS5. The
    // null after it means that no hosts are exempt from the proxy.
    std::string uri = std::string(o.proxy->kind == ProxyKind::kHttp ? "http://" : "socks5://") + o.proxy->host + ":" +
                      std::to_string(o.proxy->port);
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(uri.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so the one from its creation is given up
  // here.
  g_object_unref(manager);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // The engine's own user interface: downloads and permission prompts.
  AttachPermissionStore(context, o.profile_folder);
  WatchDownloads(context);
  // A missing extension does not fail the context: pages still load, only the message channel is
  // absent, and the error branch logs it.
  if (Result<std::string> dir = WebExtensionDir(); dir.ok()) {
    // TRUE makes the folder read-only inside the sandbox. Without this the web process could not
    // see the folder and so could not load the module.
    webkit_web_context_add_path_to_sandbox(context, dir->c_str(), TRUE);
    web_extension_dir_ = *dir;
    // What each web process of this context is told at start-up
    // (frame_channel_protocol.h).
    struct ExtensionStart {
      std::string dir;
      MessageKey key;
      MessageLimits limits;
    };
    // The signal comes after this function has returned, when `o` may be gone, so the handler owns
    // a heap copy of the values. The closure's destroy function frees it when the handler is
    // removed or the context goes.
    g_signal_connect_data(
        context, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext* c, gpointer data) {
          const auto* start = static_cast<const ExtensionStart*>(data);
          webkit_web_context_set_web_extensions_directory(c, start->dir.c_str());
          // The values must follow the order and types of kChannelStartType. g_variant_new takes
          // variable arguments, which are not converted to the expected type, so the sizes are
          // cast to 64 bits by hand.
          webkit_web_context_set_web_extensions_initialization_user_data(
              c, g_variant_new(kChannelStartType, static_cast<guint64>(start->limits.max_message_bytes),
                               static_cast<guint64>(start->limits.max_pending_messages),
                               static_cast<guint64>(start->limits.max_pending_bytes), start->key.member.c_str(),
                               start->key.value.c_str()));
        }),
        new ExtensionStart{*dir, o.message_key, o.message_limits},
        +[](gpointer data, GClosure*) { delete static_cast<ExtensionStart*>(data); }, GConnectFlags{});
  } else {
    log::Error("the page message channel is unavailable: " + dir.message());
  }
  if (!o.language.empty()) {
    // WebKit takes a list that ends with a null pointer, here with one language in it.
    const gchar* languages[] = {o.language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
  }
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  ContextId id = next_id_++;
  // GRef adopts the reference from the context's creation, so none is added or dropped here;
  // removing the map entry releases it.
  contexts_.emplace(id, GRef<WebKitWebContext>(context));
  return id;
}

Result<ViewId> WebKitEngine::CreateView(WindowId window_id, ContextId context_id, const ViewOptions& o,
                                        const WebViewHandlers& handlers) {
  auto w = windows_.find(window_id);
  auto c = contexts_.find(context_id);
  // Checked before any object is made, so this return has nothing to release.
  if (w == windows_.end() || c == contexts_.end()) return Error("unknown window or web context");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // These properties can be set only while the view is constructed, which is why g_object_new is
  // used. The view takes its own reference to `content`; the pointer kept in the state after the
  // unref below stays valid as long as the view.
  GtkWidget* widget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", c->second.get(), "user-content-manager", content,
                              "is-ephemeral", o.private_mode ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  // Set before the view is shown, so the default white does not flash up before the first page
  // paints.
  if (o.default_background) SetColor(WEBKIT_WEB_VIEW(widget), *o.default_background);
  // On the heap because signal handlers and the widget's "orvane-view" data keep its address.
  // Moving the unique_ptr into `views_` further down does not change that address.
  auto state = std::make_unique<ViewState>();
  state->view = WEBKIT_WEB_VIEW(widget);
  state->content = content;
  state->handlers = handlers;
  state->label = o.label;
  ViewId id = next_id_++;
  g_object_set_data(G_OBJECT(widget), "orvane-engine", this);
  g_object_set_data(G_OBJECT(widget), "orvane-view", state.get());
  g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget* view, gpointer self) {
                     static_cast<WebKitEngine*>(self)->OnViewDestroyed(view);
                   }),
                   this);
  // A web process that cannot start (the sandbox needs bubblewrap and user
  // namespaces) or that dies leaves the view blank: say why.
  g_signal_connect(widget, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
                     // An end asked for through WebKit's own API is not a failure and is not
                     // logged.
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
  // Returning TRUE suppresses the menu, hence the negation. The flag is read at each request, so a
  // change by ApplySetting holds from the next click.
  g_signal_connect(widget, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                  gpointer s) -> gboolean { return !static_cast<ViewState*>(s)->context_menus; }),
                   state.get());
  // The box takes over the new widget's floating reference and so owns the view; the engine keeps
  // plain pointers and learns of its end through "destroy".
  gtk_box_pack_start(GTK_BOX(w->second.layout.views), widget, TRUE, TRUE, 0);
  gtk_widget_show(widget);
  AttachPermissionPrompts(WEBKIT_WEB_VIEW(widget), w->second.layout.top, o.permission_origins);
  ShowDesktopNotifications(WEBKIT_WEB_VIEW(widget));
  // Browser shortcuts for keys the page leaves alone, find in page, pinch zoom.
  InstallViewInput(WEBKIT_WEB_VIEW(widget));
  views_[id] = std::move(state);
  if (o.drop_target) WatchDrops(window_id, id, widget);
  return id;
}

// The view id is ignored and no view is passed on, so the choice is not limited to the view named.
// A theme other than kDark turns the dark variant off.
Status WebKitEngine::SetPreferredColorScheme(ViewId, config::Theme theme) {
  // WebKitGTK derives the page's prefers-color-scheme from the GTK theme variant.
  PreferDarkVariant(theme == config::Theme::kDark);
  return Ok();
}

// `text` is used for kUserAgent alone and `enabled` for the other settings that have an effect.
// Settings WebKitGTK has no counterpart for still return Ok, so a caller can apply the same list
// everywhere.
Status WebKitEngine::ApplySetting(ViewId id, Setting setting, bool enabled, const std::string& text) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  WebKitSettings* s = webkit_web_view_get_settings(v->view);
  switch (setting) {
    case Setting::kStatusBar:               // WebKitGTK shows no status bar of its own
    case Setting::kGeneralAutofill:         // no autofill in WebKitGTK
    case Setting::kNonClientRegionSupport:  // app-region is not interpreted by WebKitGTK
      break;
    case Setting::kDefaultContextMenus:
      // Only stored here; the view's "context-menu" handler from CreateView acts on it.
      v->context_menus = enabled;
      break;
    case Setting::kZoomControl:  // WebKitGTK has no Ctrl+wheel or keyboard zoom of its own
      break;
    case Setting::kPinchZoom:
      SetPinchZoom(v->view, enabled);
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
      SetBrowserKeys(v->view, enabled);
      break;
    case Setting::kSwipeNavigation:
      webkit_settings_set_enable_back_forward_navigation_gestures(s, enabled);
      break;
  }
  return Ok();
}

// The script runs in documents loaded after this call, before their own scripts; a page already
// loaded does not get it. The two nulls are the lists of allowed and blocked addresses, so the
// script is not limited to certain pages.
Status WebKitEngine::AddDocumentStartScript(ViewId id, const std::string& script, bool main_frame_only) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  WebKitUserScript* user_script = webkit_user_script_new(
      script.c_str(), main_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(v->content, user_script);
  // The manager keeps its own reference, so the script stays installed.
  webkit_user_script_unref(user_script);
  return Ok();
}

Status WebKitEngine::Navigate(ViewId id, const std::string& url) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  // Noted before the load starts, so the address is on record when the first load signals arrive.
  NoteNavigation(v->view, url);
  // Only starts the load: Ok means the view exists, not that the page was reached.
  webkit_web_view_load_uri(v->view, url.c_str());
  return Ok();
}

Status WebKitEngine::LoadHtml(ViewId id, const std::string& html) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  // With a null base address the page counts as about:blank, so relative links in it have nothing
  // to resolve against.
  webkit_web_view_load_html(v->view, html.c_str(), nullptr);
  return Ok();
}

Status WebKitEngine::EvaluateScript(ViewId id, const std::string& script) {
  ViewState* v = View(id);
  if (!v) return Error("unknown web view");
  // The length is passed along, so WebKit need not look for a terminating zero. There is no
  // callback: the script's result and its errors are not reported, and Ok means only that it was
  // handed over.
  webkit_web_view_evaluate_javascript(v->view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return Ok();
}

void WebKitEngine::SetColor(WebKitWebView* view, config::Rgba c) {
  // Maps 0..255 to GDK's 0..1: 255 becomes 1.0 and 51 becomes 0.2. Dividing by 255.0 avoids
  // integer division, which would turn values below 255 into 0.
  GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  webkit_web_view_set_background_color(view, &rgba);
}

// Null for an unknown id, which callers must check. The state is still owned by `views_`, so the
// pointer must not be kept past the removal of that view.
ViewState* WebKitEngine::View(ViewId id) {
  auto it = views_.find(id);
  return it == views_.end() ? nullptr : it->second.get();
}

GtkWidget* WebKitEngine::Window(WindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.window;
}

EngineParts CreateEngine(EngineHooks hooks) {
  auto engine = std::make_unique<webkit::WebKitEngine>(std::move(hooks));
  // Taken before the engine is moved into the result. The move passes on ownership but leaves the
  // object in place, so this second view of it stays valid until the adapter is destroyed.
  WindowWidgets* widgets = engine.get();
  return EngineParts{std::move(engine), widgets};
}

}  // namespace orvane::engine::webkit
