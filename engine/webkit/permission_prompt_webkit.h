#pragma once
// The engine's own permission prompts. WebKitGTK denies every permission
// request nobody handles; here a request of a page of one of the named origins
// (the web application's and the application's own) is answered from the
// answers remembered in the profile (engine/policy/permission_store.h) or, when the
// user was never asked, by a prompt bar over the page that names the origin
// and what it asks for, with Allow and Deny. Requests of every other origin
// are denied without a prompt (engine/policy/permission_policy.h).
//
// Downloads are asked about here as well (engine/policy/download_policy.h): a
// further automatic download of such an origin shows "<origin> wants to
// download multiple files." and waits for the answer.
//
// With ORVANE_LOG=debug it writes one line per request:
//   "permission prompt shown: <origin> <prompt text>"
//   "permission <allowed|denied> without prompt: <origin> <kind>: <reason>"
//   "permission answered: <origin> <kind>: <allow|deny>"
//   "download <allowed|refused>: <origin>: <reason>" for a download decided unasked
//   "download waits for the answer: <origin>" for one that waits for the prompt
//
// Main thread only. For WebKitGTK files only.

#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::engine::webkit {

// Gives `context` the remembered answers of `profile_folder` (memory only when
// there is none): they are loaded now, and the notification answers are handed
// to every web process the context starts, so that `Notification.permission`
// tells them before any request. Call before the context's first web view.
void AttachPermissionStore(WebKitWebContext* context, const std::optional<std::string>& profile_folder);

// Handles the permission requests and permission queries of `view`, whose
// context has a store. `edge` is the top edge of the client area that holds
// the view (engine/webkit/window_layout_gtk.h): the prompt bar is drawn there, over
// the page. `prompt_origins` are URLs or origins.
void AttachPermissionPrompts(WebKitWebView* view, GtkWidget* edge, const std::vector<std::string>& prompt_origins);

// Decides whether `download` of `view` (one with prompts attached) may go on,
// with `in_flight` other downloads of the view running or waiting. `decided`
// is called exactly once, with the verdict and its reason: at once, or when
// the user answers the prompt; a question withdrawn (the page is replaced, the
// view goes) is answered false. A view without prompts allows every download
// within kMaxDownloadsInFlight.
using DownloadDecided = std::function<void(bool allowed, const std::string& reason)>;
void DecideDownload(WebKitWebView* view, WebKitDownload* download, std::size_t in_flight, DownloadDecided decided);

}  // namespace orvane::engine::webkit
