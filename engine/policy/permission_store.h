#pragma once
// The answers the user gave to permission prompts, remembered per origin and
// kind in one file of the profile folder, so that a later request of the same
// origin for the same kind is answered without asking again.
//
// File format (UTF-8 JSON, written as a whole by temporary file + rename):
//
//   {"version": 1,
//    "origins": {"https://app.example.com": {"notifications": "allow", "camera": "deny"}}}
//
// Origins are serialized origins (scheme "://" host [":" port]) as the engine
// reports them. Kind names this build does not know (written by a newer one)
// are kept and written back unchanged, but never applied.
//
// A file that cannot be read or is not of this form is reported by
// load_error() and the store starts empty; the file itself is kept: before the
// store first writes, it is renamed to "<path>.corrupt" (replacing an older
// one), so nothing the user decided is silently lost.
//
// Not thread-safe: one owner (the main thread) uses it.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace orvane::engine {

// What a page may ask the user for.
enum class PermissionKind {
  kNotifications,
  kCamera,
  kMicrophone,
  kGeolocation,
  kClipboardRead,
  kScreenCapture,
  kMultipleDownloads,  // further downloads the user did not start (engine/policy/download_policy.h)
};

// "notifications", "camera", "microphone", "geolocation", "clipboard-read", "screen-capture",
// "multiple-downloads".
std::string_view PermissionKindName(PermissionKind kind);
std::optional<PermissionKind> PermissionKindFromName(std::string_view name);

// The file name of the store inside the profile folder.
inline constexpr char kPermissionStoreFile[] = "permissions.json";

class PermissionStore {
 public:
  // A store that lives in memory only (no profile folder).
  PermissionStore() = default;

  // Reads `path`. A missing file is an empty store without error.
  static PermissionStore Open(std::string path);

  // The remembered answer: true allowed, false denied, nullopt never asked.
  std::optional<bool> Find(const std::string& origin, PermissionKind kind) const;

  // Remembers an answer and writes the file (when the store has one). The
  // answer is kept in memory even when writing fails; the error says why.
  Status Remember(const std::string& origin, PermissionKind kind, bool allowed);

  // The origins with a remembered answer `allowed` for `kind`, in order.
  std::vector<std::string> OriginsWith(PermissionKind kind, bool allowed) const;

  // Why the file could not be used, when it could not.
  const std::optional<std::string>& load_error() const { return load_error_; }
  const std::string& path() const { return path_; }

  // The file text for the current answers.
  std::string Serialize() const;
  // Parses a file text; fails with a reason when it is not of the form above.
  using Answers = std::map<std::string, std::map<std::string, bool>>;
  static Result<Answers> Parse(std::string_view text);

 private:
  std::string path_;  // empty: memory only
  Answers answers_;   // origin -> kind name -> allowed
  std::optional<std::string> load_error_;
  bool set_aside_pending_ = false;  // the unusable file is renamed before the first write
};

}  // namespace orvane::engine
