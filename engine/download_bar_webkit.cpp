#include "engine/download_bar_webkit.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/download_names.h"
#include "platform/open_url.h"
#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit_ui {
namespace {

constexpr char kBarKey[] = "orvane-download-bar";

// One download and its row in the bar. Owned by the row widget: freed when
// the row goes (the user removes it, or the window closes).
struct DownloadRow {
  WebKitDownload* download = nullptr;  // one reference
  GtkWidget* row = nullptr;
  GtkWidget* name = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* open = nullptr;
  GtkWidget* show = nullptr;
  GtkWidget* cancel = nullptr;
  GtkWidget* remove = nullptr;
  std::string path;  // the destination once chosen
  bool failed = false;
  bool done = false;

  ~DownloadRow() {
    g_signal_handlers_disconnect_by_data(download, this);
    // A row that goes while its download runs (the window closes) takes the
    // download with it: the engine then removes its partial file.
    if (!done) webkit_download_cancel(download);
    g_object_unref(download);
  }
};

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

// The bar of a window's content box, made on first use: a column of rows at
// the bottom, hidden while it holds none.
GtkWidget* BarOf(GtkWidget* container) {
  if (auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(container), kBarKey))) return bar;
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(bar, "orvane-download-bar");
  gtk_box_pack_end(GTK_BOX(container), bar, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(container), kBarKey, bar);
  g_signal_connect(bar, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer c) { g_object_set_data(G_OBJECT(c), kBarKey, nullptr); }),
                   container);
  return bar;
}

void HideBarIfEmpty(GtkWidget* bar) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  if (!children) gtk_widget_hide(bar);
  g_list_free(children);
}

void SetStatus(DownloadRow& r, const std::string& text) { gtk_label_set_text(GTK_LABEL(r.status), text.c_str()); }

void ShowOutcome(DownloadRow& r) {
  gtk_widget_hide(r.cancel);
  gtk_widget_show(r.remove);
  if (r.failed) {
    gtk_widget_hide(r.progress);
    return;
  }
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(r.progress), 1.0);
  gtk_widget_hide(r.progress);
  SetStatus(r, "Finished");
  gtk_widget_set_sensitive(r.open, TRUE);
  gtk_widget_set_sensitive(r.show, TRUE);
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

DownloadRow* AddRow(GtkWidget* container, WebKitDownload* download) {
  GtkWidget* bar = BarOf(container);
  auto* r = HandOff(std::make_unique<DownloadRow>());
  r->download = WEBKIT_DOWNLOAD(g_object_ref(download));
  r->row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(r->row), 4);
  r->name = gtk_label_new("Starting download");
  gtk_label_set_ellipsize(GTK_LABEL(r->name), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(r->name), 0);
  gtk_widget_set_hexpand(r->name, TRUE);
  r->progress = gtk_progress_bar_new();
  gtk_widget_set_valign(r->progress, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(r->progress, 160, -1);
  r->status = gtk_label_new("Waiting");
  r->open = Button("_Open", "Open the file");
  r->show = Button("Show in _folder", "Open the folder that holds the file");
  r->cancel = Button("_Cancel", "Stop this download");
  r->remove = Button("_Remove", "Remove this row (the file stays)");
  gtk_widget_set_sensitive(r->open, FALSE);
  gtk_widget_set_sensitive(r->show, FALSE);
  for (GtkWidget* w : {r->name, r->progress, r->status, r->open, r->show, r->cancel, r->remove}) {
    gtk_box_pack_start(GTK_BOX(r->row), w, w == r->name, w == r->name, 0);
  }
  g_object_set_data_full(G_OBJECT(r->row), "orvane-download-row", r, DeleteHandedOff<DownloadRow>);

  g_signal_connect(r->open, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer p) { OpenPath(static_cast<DownloadRow*>(p)->path); }), r);
  g_signal_connect(r->show, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer p) { OpenPath(DirName(static_cast<DownloadRow*>(p)->path)); }),
                   r);
  g_signal_connect(
      r->cancel, "clicked",
      G_CALLBACK(+[](GtkButton*, gpointer p) { webkit_download_cancel(static_cast<DownloadRow*>(p)->download); }), r);
  g_signal_connect(r->remove, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                     auto* row = static_cast<DownloadRow*>(p);
                     GtkWidget* parent = gtk_widget_get_parent(row->row);
                     gtk_widget_destroy(row->row);  // frees `row`
                     if (parent) HideBarIfEmpty(parent);
                   }),
                   r);

  gtk_box_pack_start(GTK_BOX(bar), r->row, FALSE, FALSE, 0);
  gtk_widget_show_all(r->row);
  gtk_widget_hide(r->remove);
  gtk_widget_show(bar);
  return r;
}

// Picks the destination: the download folder, the suggested name made safe,
// and a name no file has yet. Cancels the download when there is no folder.
std::optional<std::string> ChooseDestination(WebKitDownload* download, const char* suggested) {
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
  (void)download;
  return path;
}

void Connect(DownloadRow* r) {
  g_signal_connect(r->download, "notify::estimated-progress",
                   G_CALLBACK(+[](WebKitDownload* d, GParamSpec*, gpointer p) {
                     auto* row = static_cast<DownloadRow*>(p);
                     if (row->done) return;
                     double fraction = webkit_download_get_estimated_progress(d);
                     gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), fraction);
                     SetStatus(*row, std::to_string(static_cast<int>(std::floor(fraction * 100))) + "%");
                   }),
                   r);
  g_signal_connect(r->download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer p) {
                     auto* row = static_cast<DownloadRow*>(p);
                     row->failed = true;
                     bool cancelled =
                         g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
                     std::string reason = error && error->message ? error->message : "unknown error";
                     SetStatus(*row, cancelled ? "Cancelled" : "Failed: " + reason);
                     log::Debug("download failed: " + row->path + ": " + (cancelled ? "cancelled" : reason));
                   }),
                   r);
  g_signal_connect(r->download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer p) {
                     auto* row = static_cast<DownloadRow*>(p);
                     row->done = true;
                     ShowOutcome(*row);
                     if (!row->failed) log::Debug("download finished: " + row->path);
                   }),
                   r);
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* container = view ? gtk_widget_get_parent(GTK_WIDGET(view)) : nullptr;
  DownloadRow* row = container && GTK_IS_BOX(container) ? AddRow(container, download) : nullptr;
  if (row) Connect(row);
  // The row (when there is one) is the data of this handler, so it goes when
  // the row goes; a download without a window is still saved the same way.
  auto decide = +[](WebKitDownload* d, gchar* suggested, gpointer p) -> gboolean {
    auto* r = static_cast<DownloadRow*>(p);
    std::optional<std::string> path = ChooseDestination(d, suggested);
    if (!path) {
      webkit_download_cancel(d);
      return TRUE;
    }
    webkit_download_set_allow_overwrite(d, FALSE);
    webkit_download_set_destination(d, path->c_str());
    if (r) {
      r->path = *path;
      gtk_label_set_text(GTK_LABEL(r->name), BaseName(*path).c_str());
      gtk_widget_set_tooltip_text(r->name, path->c_str());
      SetStatus(*r, "0%");
      log::Debug("download shown: " + BaseName(*path) + " -> " + *path);
    } else {
      log::Debug("download without a window: " + *path);
    }
    return TRUE;
  };
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide), row);
}

}  // namespace

void WatchDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace orvane::engine::webkit_ui
