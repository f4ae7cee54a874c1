#pragma once
// Download of an update artefact into memory, with its minisign verification.
//
// The artefact named by a PendingUpdate is fetched with GET (an `Accept` of
// "application/octet-stream" unless the update's headers carry their own),
// through a client prepared as for the check: the updater's User-Agent, the
// certificate switches of the settings, the update's timeout and proxy, at
// most 10 redirects. Artefacts travel over https only, on every hop: an
// artefact URL of another scheme fails at once, before any request, with
// "update artefact URL must use https", a redirect to one with the client's
// "error following redirect". A signature proves who made an artefact, not that
// it is the release the manifest announced: over plain http anyone on the way
// could hand over an older artefact that is validly signed (the version in the
// trusted comment, when there is one, closes that too). Settings that allow
// insecure transport for the endpoints allow it for the artefacts as well: then
// http and https are both accepted, on every hop.
//
// The body is kept in one buffer that grows with the bytes that arrived
// (updater/artefact_capacity.h), never reserved for the announced length, and
// fed to the signature verifier piece by piece as it arrives, so the verdict
// follows the last byte within milliseconds. Once the buffer is large, two helper
// threads work on it while it fills: one makes the pages of its free part
// resident ahead of the writes (in huge pages where the system allows), one
// hashes behind them, never more than 1 MiB behind; at each growth both stop
// and start again on the new storage. An artefact larger than the limit
// (announced or arriving) fails with the limit's text, and the limits' idle and
// total time bounds end a transfer that stalls or trickles.
//
// What the caller observes, in order: a chunk callback for each piece as the
// transport delivers it, (piece length, content length); the finish callback
// once after the last piece; then the result: the verified bytes, or one error
// text. Errors, in the order they can arise:
//   "update artefact URL must use https";
//   the HTTP client's texts (client preparation, transport, body reading, the
//     time bounds);
//   "update artefact is larger than the limit of <n> bytes" (announced or arrived);
//   "Download request failed with status: <code> <reason phrase>" for a final
//     status outside 200..299 (the body is not read; "<unknown status code>"
//     stands for the phrase of a code without one);
//   after the finish callback, the verification texts of SignatureVerifier, then
//     those of the trusted comment's version (updater/trusted_comment.h).
// A failed download leaves nothing behind and leaves the PendingUpdate as it was.
//
// Blocks the calling thread: run it on the task runtime. The callbacks run on
// that thread, one at a time, in body order, and must not throw. Several
// downloads may run at once; they share nothing.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/cancel_token.h"
#include "support/result.h"
#include "updater/pending_update.h"

namespace orvane::updater {

inline constexpr char kArtefactNotHttpsError[] = "update artefact URL must use https";

struct DownloadCallbacks {
  // (length of this piece, content length); the content length is the same in every call.
  std::function<void(std::size_t, std::optional<std::uint64_t>)> on_chunk;
  std::function<void()> on_finish;
};

// The largest artefact held in memory: 512 MiB. This program's installer (the
// program and its web engine's runtime, zipped) is tens of MiB; even an
// installer that bundles a fixed engine runtime of a few hundred MiB fits. A
// body announcing or reaching more is refused before it costs more memory.
inline constexpr std::uint64_t kMaxArtefactBytes = std::uint64_t{512} << 20;

// "update artefact is larger than the limit of <limit> bytes"
std::string ArtefactTooLargeError(std::uint64_t limit);

struct DownloadLimits {
  std::uint64_t max_artefact_bytes = kMaxArtefactBytes;
  // Longest silence of the transfer (no head line, no body byte); none: no bound.
  std::optional<std::chrono::milliseconds> idle_timeout;
  // Bound of the whole transfer, redirects included, on top of the update's own
  // timeout (the shorter counts); none: only the update's.
  std::optional<std::chrono::milliseconds> total_timeout;
};

// `cancel` ends the transfer when cancelled (the application is ending); the
// download then fails with the client's text and keeps nothing.
Result<std::vector<std::uint8_t>> DownloadUpdate(const PendingUpdate& update, const DownloadCallbacks& callbacks,
                                                 const DownloadLimits& limits = {},
                                                 const cancellation::CancelToken& cancel = {});

}  // namespace orvane::updater
