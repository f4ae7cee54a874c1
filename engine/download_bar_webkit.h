#pragma once
// The engine's own handling of downloads that pages start: each file is saved
// in the user's download folder under a safe name that no file has yet
// (engine/download_names.h), and shown in a bar at the bottom of its window with
// its progress, Open, Show in folder and Cancel, and its outcome in words.
//
// With ORVANE_LOG=debug the bar writes one line per event:
//   "download shown: <file name> -> <path>"
//   "download finished: <path>"
//   "download failed: <path>: <reason>"
//
// Main thread only. For WebKitGTK files only.

#include <webkit2/webkit2.h>

namespace orvane::engine::webkit_ui {

// Handles every download of `context` from now on. A download of a web view
// is shown in the bar of the view's parent box (the window's content box).
void WatchDownloads(WebKitWebContext* context);

}  // namespace orvane::engine::webkit_ui
