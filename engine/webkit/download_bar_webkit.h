#pragma once
// The engine's own handling of downloads that pages start: each file is saved
// in the user's download folder under a safe name that no file has yet
// (engine/policy/download_names.h), and shown in a bar over the bottom of its window's
// page (engine/webkit/window_layout_gtk.h) with
// its progress, Open, Show in folder and Cancel, and its outcome in words.
//
// Whether a page's download may go on at all is asked first
// (engine/webkit/permission_prompt_webkit.h, engine/policy/download_policy.h): a download
// waiting for the user's answer has no file and no row yet; a refused one is
// cancelled before it has either. A window keeps at most kMaxDownloadsInFlight
// downloads running or waiting and kMaxDownloadRows rows; finished rows go,
// oldest first, to make room, and with them the memory of their downloads.
//
// With ORVANE_LOG=debug the bar writes one line per event:
//   "download shown: <file name> -> <path>"
//   "download finished: <path>"
//   "download failed: <path>: <reason>"
//   "download row dropped: <path>" (a finished row that made room)
//
// Main thread only. For WebKitGTK files only.

#include <webkit2/webkit2.h>

namespace orvane::engine::webkit {

// Handles every download of `context` from now on. A download of a web view
// is shown in the bar of the view's window.
void WatchDownloads(WebKitWebContext* context);

}  // namespace orvane::engine::webkit
