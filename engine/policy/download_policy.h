#pragma once
// Which downloads a page may start, and how many the download bar keeps.
//
// A page's first download needs nothing. A further download that the user did
// not start (no click or key press led to it) is an automatic download: the
// origin of the page is asked once whether it may download multiple files,
// and the answer is remembered in the permission store like every other
// prompt. Only the origins that may ask for permissions (the web application's
// and the application's own) are asked; further automatic downloads of every
// other origin, and of a page with a frame of another origin, are refused.
//
// Whatever the answer, a web view keeps at most kMaxDownloadsInFlight
// downloads going at once (those waiting for the prompt included) and its bar
// at most kMaxDownloadRows rows: finished rows go, oldest first, to make room.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/policy/permission_policy.h"
#include "engine/policy/permission_store.h"

namespace orvane::engine {

// Downloads of one web view that run or wait for the prompt at the same time.
// A user saving a handful of files at once stays well below; a page that
// starts thousands is refused beyond it before any of them takes a connection,
// a file or a row.
inline constexpr std::size_t kMaxDownloadsInFlight = 8;

// Rows of one download bar. Eight rows fill about a third of a window of the
// default size; a finished row beyond them is dropped (its download and the
// row's memory released), a running one never is, and there are never more
// running ones than kMaxDownloadsInFlight.
inline constexpr std::size_t kMaxDownloadRows = 8;

// Origins per web view whose first download is counted. A page that walks
// through more origins than this only gains a further free download for the
// oldest one; each entry is one origin text.
inline constexpr std::size_t kMaxCountedOrigins = 64;

struct DownloadQuestion {
  std::string origin;           // serialized origin of the page's main document; empty when opaque
  bool foreign_frames = false;  // a document of another origin is or was in a frame of the page
  bool user_gesture = false;    // a click or key press of the user started it
  std::size_t in_flight = 0;    // downloads of the web view running or waiting now
};

// The download decisions of one web view.
class DownloadGate {
 public:
  // Decides one download, and counts it as the origin's first when it is.
  // kAsk: the user is to be asked about multiple downloads (PermissionKind::
  // kMultipleDownloads); the answer, once remembered, decides the next ones.
  PermissionDecision Decide(const DownloadQuestion& question, const std::vector<std::string>& prompt_origins,
                            const PermissionStore& store);

 private:
  bool Counted(const std::string& origin) const;

  std::deque<std::string> counted_;  // origins whose first download is used, oldest first
};

// Which rows to drop before one more row is added to a bar whose rows are
// `finished` (true: finished), oldest first: the indexes of the oldest
// finished rows, as few as leave at most `bound` rows with the new one; fewer
// when not enough rows are finished.
std::vector<std::size_t> RowsToDrop(const std::vector<bool>& finished, std::size_t bound = kMaxDownloadRows);

}  // namespace orvane::engine
