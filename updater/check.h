#pragma once
// The update check: asks the update endpoints, in order, whether a release
// other than the running build should be installed.
//
// Per endpoint: the endpoint's template variables are filled and the result is
// parsed as a URL (failure ends the check); a client is prepared (failure ends
// the check); `GET` is sent with the check's headers (plus `Accept:
// application/json` unless given). Unless the settings allow insecure
// transport, every redirect must stay on https ("error following redirect"
// otherwise, a transport failure).
//  - transport failure: remembered, next endpoint;
//  - 204: no update, at once;
//  - other 2xx: the body is read and parsed as JSON (failure ends the check
//    with the client's text), then converted to a release manifest; a
//    conversion failure is remembered and the next endpoint asked, success
//    forgets any remembered failure and ends the asking;
//  - any other status: next endpoint, the body is not read.
// Afterwards a remembered failure is the result; without a manifest the check
// fails with "Could not fetch a valid release JSON from the remote". The
// platform entry is selected (its failure fails the check even when the
// release is not an update), and an update yields a PendingUpdate.
//
// Runs on the calling thread and blocks it while the endpoints answer: call it
// from the task runtime. Each call owns copies of everything it uses.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/http_client.h"
#include "support/result.h"
#include "support/semver.h"
#include "updater/build_facts.h"
#include "updater/pending_update.h"
#include "updater/release_manifest.h"
#include "updater/updater_settings.h"

namespace orvane::updater {

inline constexpr char kNoEndpointsError[] = "Updater does not have any endpoints set.";
inline constexpr char kNoExtractPathError[] = "Failed to determine updater package extract path.";
inline constexpr char kNoValidReleaseError[] = "Could not fetch a valid release JSON from the remote";
inline constexpr char kManifestTooLargeError[] = "update manifest is larger than the limit of 262144 bytes";

// The largest manifest body read: 256 KiB. A manifest is a version, a date,
// release notes and a platforms map of a URL and a signature (about 400 bytes of
// base64) per platform: a few KiB, and a release with twenty platforms and notes
// as long as a long changelog stays far below. Parsed, JSON takes up to some
// thirty times its text in memory, so this also bounds what a hostile endpoint
// can make the parser take (under 10 MiB). A body announcing or reaching more
// ends the check with kManifestTooLargeError, before anything is parsed.
inline constexpr std::size_t kMaxManifestBytes = std::size_t{256} << 10;
// A manifest nesting arrays and objects deeper than this does not decode (as
// with common JSON readers' recursion limit); it keeps later copies and prints of
// the value within the stack.
inline constexpr int kMaxManifestNesting = 128;

struct CheckOptions {
  // Set on the check request; a later pair with the same name (compared without
  // regard to case) replaces an earlier one.
  std::vector<http::Header> headers;
  std::optional<std::chrono::milliseconds> timeout;  // per request, connect to end of body
  std::optional<std::string> proxy;                  // absolute URL
  std::optional<std::string> target;                 // platform key and {{target}} override
  bool allow_downgrades = false;
  // Bounds that pages do not set (the start-up routine does): the longest silence
  // of a request, and the bound of the whole check, every endpoint and redirect
  // included (on top of `timeout`, the shorter counts). Absent: no bound.
  std::optional<std::chrono::milliseconds> idle_timeout;
  std::optional<std::chrono::milliseconds> total_timeout;
};

// What a check needs of the running program.
struct CheckContext {
  UpdaterSettings settings;
  semver::Version current_version;
  std::string app_name;
  std::vector<std::string> args;
  BuildFacts build;
  // Looks up the running executable's path.
  std::function<Result<std::string>()> executable_path;
  // Ends the check's requests when cancelled (the application is ending).
  cancellation::CancelToken cancel;
};

Result<std::optional<PendingUpdate>> CheckForUpdate(const CheckContext& context, const CheckOptions& options);

// Reads the body of a 2xx answer as JSON. A body nesting deeper than
// kMaxManifestNesting or not JSON fails with the client's decode text.
Result<nlohmann::json> ReadManifestJson(std::string_view body);

// The decision on a release: its platform entry when it is an update of
// `current`, nothing when it is not. The entry is selected either way, so a
// manifest without a fitting entry fails even when it is no update.
Result<std::optional<PlatformEntry>> DecideOnRelease(const ReleaseManifest& manifest, const semver::Version& current,
                                                     const std::optional<std::string>& target, bool allow_downgrades,
                                                     const BuildFacts& build);

// The headers list with later pairs replacing earlier ones of the same name.
std::vector<http::Header> MergeHeaders(const std::vector<http::Header>& headers);

}  // namespace orvane::updater
