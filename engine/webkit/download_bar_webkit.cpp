#include "engine/webkit/download_bar_webkit.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/policy/download_names.h"
#include "engine/policy/download_policy.h"
#include "engine/webkit/permission_prompt_webkit.h"
#include "engine/webkit/window_layout_gtk.h"
#include "platform/open_url.h"
#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit {
namespace {

constexpr char kBarKey[] = "orvane-download-bar";
constexpr char kDownloadsKey[] = "orvane-download-bar-downloads";

// The engine reserves the final name with an empty file, writes the data to
// "<final name>.wkdownload" (replacing any file of that name) and renames it
// over the reservation when the download is complete. So a name is free only
// when neither exists.
constexpr char kEnginePartSuffix[] = ".wkdownload";

bool PathTaken(const std::string& path) {
  GStatBuf st;
  // A dangling link counts as taken.
  return g_lstat(path.c_str(), &st) == 0 || g_lstat((path + kEnginePartSuffix).c_str(), &st) == 0;
}

std::string BaseName(const std::string& path) {
  gchar* base = g_path_get_basename(path.c_str());
  std::string out = base;
  g_free(base);
  return out;
}

std::string DirName(const std::string& path) {
  gchar* dir = g_path_get_dirname(path.c_str());
  std::string out = dir;
  g_free(dir);
  return out;
}

void OpenPath(const std::string& path) {
  if (Status s = platform::OpenWithDefaultHandler(path); !s) log::Error("cannot open " + path + ": " + s.message());
}

GtkWidget* Button(const char* label, const char* tip) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_tooltip_text(button, tip);
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

void HideIfEmpty(GtkWidget* box) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  if (!children) gtk_widget_hide(box);
  g_list_free(children);
}

// Picks the destination: the download folder, the suggested name made safe,
// and a name no file has yet; nullopt (said on standard error) when there is
// none.
std::optional<std::string> ChooseDestination(const char* suggested) {
  std::optional<std::string> folder = DownloadFolder();
  if (!folder) {
    log::Error("a download was cancelled: there is no download folder (no home folder)");
    return std::nullopt;
  }
  if (g_mkdir_with_parents(folder->c_str(), 0755) != 0) {
    log::Error("a download was cancelled: cannot create the download folder " + *folder);
    return std::nullopt;
  }
  std::optional<std::string> path =
      UniqueDownloadPath(*folder, SanitizeDownloadName(suggested ? suggested : ""), PathTaken);
  if (!path) log::Error("a download was cancelled: every name for it in " + *folder + " is taken");
  return path;
}

// Sets the destination of `download`, or cancels it when there is none.
std::optional<std::string> SetDestination(WebKitDownload* download, const char* suggested) {
  std::optional<std::string> path = ChooseDestination(suggested);
  if (!path) {
    webkit_download_cancel(download);
    return std::nullopt;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path->c_str());
  return path;
}

class DownloadBar;

// One download of a window and, once it may go on, its row in the bar.
struct Entry {
  enum class State { kWaiting, kRunning, kDone };

  DownloadBar* bar = nullptr;
  std::uint64_t id = 0;
  WebKitDownload* download = nullptr;  // one reference
  State state = State::kWaiting;
  bool failed = false;
  std::optional<std::string> suggested;  // the engine asked for a destination with this name
  std::string path;                      // the destination once chosen

  // The row, while it is shown.
  GtkWidget* row = nullptr;
  GtkWidget* name = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* open = nullptr;
  GtkWidget* show = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* remove = nullptr;

  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    g_signal_handlers_disconnect_by_data(download, this);
    // A download that goes while it runs or waits (the window closes) goes
    // with it: the engine then removes its partial file.
    if (state != State::kDone) webkit_download_cancel(download);
    g_object_unref(download);
    if (row) {
      g_signal_handlers_disconnect_by_data(row, this);
      gtk_widget_destroy(row);
    }
  }

  void SetStatus(const std::string& text) const {
    if (status) gtk_label_set_text(GTK_LABEL(status), text.c_str());
  }
};

// The downloads of one window's bar, oldest first. Owned by the bar widget;
// the downloads still running or waiting when the bar goes are cancelled.
class DownloadBar : public std::enable_shared_from_this<DownloadBar> {
 public:
  explicit DownloadBar(GtkWidget* box) : box_(box) {}
  DownloadBar(const DownloadBar&) = delete;
  DownloadBar& operator=(const DownloadBar&) = delete;

  // The bar widget is being destroyed: everything goes with it now.
  void Close() {
    closed_ = true;
    std::list<std::unique_ptr<Entry>> gone = std::move(entries_);
    entries_.clear();
  }

  void Start(WebKitWebView* view, WebKitDownload* download) {
    std::size_t in_flight = 0;
    for (const auto& e : entries_) in_flight += e->state != Entry::State::kDone ? 1 : 0;
    auto owned = std::make_unique<Entry>();
    Entry* e = owned.get();
    e->bar = this;
    e->id = ++last_id_;
    e->download = WEBKIT_DOWNLOAD(g_object_ref(download));
    entries_.push_back(std::move(owned));
    Connect(e);
    std::weak_ptr<DownloadBar> weak = weak_from_this();
    std::uint64_t id = e->id;
    // May answer right away; `e` must not be used after this call.
    DecideDownload(view, download, in_flight, [weak, id](bool allowed, const std::string&) {
      if (std::shared_ptr<DownloadBar> bar = weak.lock()) bar->OnDecided(id, allowed);
    });
  }

 private:
  Entry* Find(std::uint64_t id) {
    for (const auto& e : entries_) {
      if (e->id == id) return e.get();
    }
    return nullptr;
  }

  void Erase(Entry* e) {
    entries_.remove_if([e](const std::unique_ptr<Entry>& x) { return x.get() == e; });
    if (!closed_) HideIfEmpty(box_);
  }

  void OnDecided(std::uint64_t id, bool allowed) {
    Entry* e = Find(id);
    if (!e || e->state != Entry::State::kWaiting) return;
    if (!allowed) {
      // Cancelled before it has a destination: no file, no row. The entry
      // goes when the engine reports the end.
      e->state = Entry::State::kDone;
      webkit_download_cancel(e->download);
      return;
    }
    e->state = Entry::State::kRunning;
    AddRow(e);
    if (e->suggested) Destine(e);
  }

  void Destine(Entry* e) {
    std::optional<std::string> path = SetDestination(e->download, e->suggested->c_str());
    if (!path) return;
    e->path = *path;
    if (e->name) {
      gtk_label_set_text(GTK_LABEL(e->name), BaseName(*path).c_str());
      gtk_widget_set_tooltip_text(e->name, path->c_str());
    }
    e->SetStatus("0%");
    log::Debug("download shown: " + BaseName(*path) + " -> " + *path);
  }

  static void Connect(Entry* e) {
    // Always decided here, later when the download waits for the prompt: the
    // engine holds it until the destination is set or it is cancelled.
    g_signal_connect(e->download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload*, gchar* suggested, gpointer p) -> gboolean {
                       auto* entry = static_cast<Entry*>(p);
                       entry->suggested = suggested ? suggested : "";
                       if (entry->state == Entry::State::kRunning) entry->bar->Destine(entry);
                       return TRUE;
                     }),
                     e);
    g_signal_connect(e->download, "notify::estimated-progress",
                     G_CALLBACK(+[](WebKitDownload* d, GParamSpec*, gpointer p) {
                       auto* entry = static_cast<Entry*>(p);
                       if (entry->state != Entry::State::kRunning || !entry->progress) return;
                       double fraction = webkit_download_get_estimated_progress(d);
                       gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(entry->progress), fraction);
                       entry->SetStatus(std::to_string(static_cast<int>(std::floor(fraction * 100))) + "%");
                     }),
                     e);
    g_signal_connect(e->download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer p) {
                       auto* entry = static_cast<Entry*>(p);
                       entry->failed = true;
                       if (!entry->row) return;
                       bool cancelled =
                           g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
                       std::string reason = error && error->message ? error->message : "unknown error";
                       entry->SetStatus(cancelled ? "Cancelled" : "Failed: " + reason);
                       log::Debug("download failed: " + entry->path + ": " + (cancelled ? "cancelled" : reason));
                     }),
                     e);
    g_signal_connect(e->download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer p) {
                       auto* entry = static_cast<Entry*>(p);
                       entry->state = Entry::State::kDone;
                       if (!entry->row) {
                         entry->bar->Erase(entry);  // never shown: nothing to keep
                         return;
                       }
                       ShowOutcome(*entry);
                       if (!entry->failed) log::Debug("download finished: " + entry->path);
                     }),
                     e);
  }

  static void ShowOutcome(Entry& e) {
    gtk_widget_hide(e.cancel);
    gtk_widget_show(e.remove);
    gtk_widget_hide(e.progress);
    if (e.failed) return;
    e.SetStatus("Finished");
    gtk_widget_set_sensitive(e.open, TRUE);
    gtk_widget_set_sensitive(e.show, TRUE);
  }

  // Makes room first: the oldest finished rows go beyond kMaxDownloadRows.
  void AddRow(Entry* e) {
    std::vector<Entry*> shown;
    std::vector<bool> finished;
    for (const auto& x : entries_) {
      if (!x->row) continue;
      shown.push_back(x.get());
      finished.push_back(x->state == Entry::State::kDone);
    }
    for (std::size_t i : RowsToDrop(finished)) {
      log::Debug("download row dropped: " + shown[i]->path);
      Erase(shown[i]);
    }

    e->row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(e->row), 4);
    e->name = gtk_label_new("Starting download");
    gtk_label_set_ellipsize(GTK_LABEL(e->name), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(e->name), 0);
    gtk_widget_set_hexpand(e->name, TRUE);
    e->progress = gtk_progress_bar_new();
    gtk_widget_set_valign(e->progress, GTK_ALIGN_CENTER);
    gtk_widget_set_size_request(e->progress, 160, -1);
    e->status = gtk_label_new("Waiting");
    e->open = Button("_Open", "Open the file");
    e->show = Button("Show in _folder", "Open the folder that holds the file");
    e->cancel = Button("_Cancel", "Stop this download");
    e->remove = Button("_Remove", "Remove this row (the file stays)");
    gtk_widget_set_sensitive(e->open, FALSE);
    gtk_widget_set_sensitive(e->show, FALSE);
    for (GtkWidget* w : {e->name, e->progress, e->status, e->open, e->show, e->cancel, e->remove}) {
      gtk_box_pack_start(GTK_BOX(e->row), w, w == e->name, w == e->name, 0);
    }
    // The row can go before its entry (the window closes): the entry forgets it.
    g_signal_connect(e->row, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                       auto* entry = static_cast<Entry*>(p);
                       entry->row = entry->name = entry->progress = entry->status = nullptr;
                       entry->open = entry->show = entry->cancel = entry->remove = nullptr;
                     }),
                     e);
    g_signal_connect(e->open, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer p) { OpenPath(static_cast<Entry*>(p)->path); }), e);
    g_signal_connect(e->show, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer p) { OpenPath(DirName(static_cast<Entry*>(p)->path)); }), e);
    g_signal_connect(
        e->cancel, "clicked",
        G_CALLBACK(+[](GtkButton*, gpointer p) { webkit_download_cancel(static_cast<Entry*>(p)->download); }), e);
    g_signal_connect(e->remove, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                       auto* entry = static_cast<Entry*>(p);
                       entry->bar->Erase(entry);  // the file stays
                     }),
                     e);

    gtk_box_pack_start(GTK_BOX(box_), e->row, FALSE, FALSE, 0);
    gtk_widget_show_all(e->row);
    gtk_widget_hide(e->remove);
    gtk_widget_show(box_);
  }

  GtkWidget* box_;
  bool closed_ = false;
  std::uint64_t last_id_ = 0;
  std::list<std::unique_ptr<Entry>> entries_;  // oldest first
};

using BarHandle = std::shared_ptr<DownloadBar>;

// The bar of a window, made on first use: a column of rows over the bottom
// edge of its client area, hidden while it holds none.
BarHandle BarOf(GtkWidget* container) {
  auto* widget = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(container), kBarKey));
  if (!widget) {
    widget = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(widget, "orvane-download-bar");
    AddToEdge(container, widget);
    g_object_set_data(G_OBJECT(container), kBarKey, widget);
    auto* handle = handoff::HandOff(std::make_unique<BarHandle>(std::make_shared<DownloadBar>(widget)));
    g_object_set_data_full(G_OBJECT(widget), kDownloadsKey, handle, handoff::DeleteHandedOff<BarHandle>);
    g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer c) {
                       g_object_set_data(G_OBJECT(c), kBarKey, nullptr);
                       if (auto* h = static_cast<BarHandle*>(g_object_get_data(G_OBJECT(w), kDownloadsKey))) {
                         (*h)->Close();
                       }
                     }),
                     container);
  }
  return *static_cast<BarHandle*>(g_object_get_data(G_OBJECT(widget), kDownloadsKey));
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* container = view ? BottomEdgeOf(GTK_WIDGET(view)) : nullptr;
  if (container) {
    BarOf(container)->Start(view, download);
    return;
  }
  // A download of no window is not a page's: saved the same way, without a row.
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer) -> gboolean {
                     if (std::optional<std::string> path = SetDestination(d, suggested)) {
                       log::Debug("download without a window: " + *path);
                     }
                     return TRUE;
                   }),
                   nullptr);
}

}  // namespace

void WatchDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace orvane::engine::webkit
