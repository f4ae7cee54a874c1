#include "updater/download.h"

#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/page_warmer.h"
#include "support/http_url.h"
#include "support/http_client.h"
#include "updater/artefact_capacity.h"
#include "updater/digest_feeder.h"
#include "updater/signature_verifier.h"
#include "updater/trusted_comment.h"

namespace orvane::updater {
namespace {

std::string StatusFailure(int status) {
  std::string_view reason = http::CanonicalReason(status);
  return "Download request failed with status: " + std::to_string(status) + " " +
         (reason.empty() ? std::string("<unknown status code>") : std::string(reason));
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// From this capacity on, helper threads prepare the buffer's pages and hash it.
constexpr std::size_t kHelperThreshold = std::size_t{4} << 20;

// The artefact's buffer and the helpers that work on its storage. The storage
// moves only in Grow, which ends the helpers first and starts them again on the
// new storage, so they never touch freed memory.
class ArtefactBuffer {
 public:
  ArtefactBuffer(SignatureVerifier& verifier, std::uint64_t limit) : verifier_(verifier), limit_(limit) {}
  ArtefactBuffer(const ArtefactBuffer&) = delete;
  ArtefactBuffer& operator=(const ArtefactBuffer&) = delete;
  ~ArtefactBuffer() { StopHelpers(); }

  void Announce(std::optional<std::uint64_t> length) { announced_ = length; }

  // Appends the piece and hashes it (here or on the helper). False when the piece
  // would take the buffer over the limit (over_limit() then tells) or memory ran out.
  bool Append(std::span<const std::uint8_t> piece) {
    if (piece.size() > limit_ - bytes_.size()) {
      over_limit_ = true;
      return false;
    }
    if (piece.size() > bytes_.capacity() - bytes_.size() && !Grow(bytes_.size() + piece.size())) return false;
    bytes_.insert(bytes_.end(), piece.begin(), piece.end());
    if (feeder_.running()) {
      feeder_.Publish(bytes_.size() - fed_from_);
    } else {
      verifier_.Update(piece);
    }
    return true;
  }

  bool over_limit() const { return over_limit_; }

  // Ends the helpers; every byte is hashed when `hash_all`.
  void StopHelpers(bool hash_all = false) {
    if (hash_all) {
      feeder_.Drain();
    } else {
      feeder_.Stop();
    }
    warmer_.Stop();
  }

  std::vector<std::uint8_t> Take() && { return std::move(bytes_); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  bool Grow(std::size_t needed) {
    const std::size_t capacity = GrownCapacity(needed, bytes_.capacity(), announced_, limit_);
    // What is published is hashed before the storage moves; the rest follows on
    // the new storage.
    StopHelpers(/*hash_all=*/true);
    try {
      bytes_.reserve(capacity);
    } catch (const std::exception&) {
      return false;  // out of memory: the client reports a body error
    }
    if (bytes_.capacity() >= kHelperThreshold) {
      std::uint8_t* free_part = bytes_.data() + bytes_.size();
      warmer_.Start(free_part, bytes_.capacity() - bytes_.size());
      if (verifier_.HashesPieces() && feeder_.Start(verifier_, free_part)) fed_from_ = bytes_.size();
    }
    return true;
  }

  SignatureVerifier& verifier_;
  const std::uint64_t limit_;
  std::optional<std::uint64_t> announced_;
  bool over_limit_ = false;
  std::vector<std::uint8_t> bytes_;
  std::size_t fed_from_ = 0;  // where the running feeder's storage begins in bytes_
  // Declared after the buffer, so they end before it goes.
  platform::PageWarmer warmer_;
  DigestFeeder feeder_;
};

}  // namespace

std::string ArtefactTooLargeError(std::uint64_t limit) {
  return "update artefact is larger than the limit of " + std::to_string(limit) + " bytes";
}

Result<std::vector<std::uint8_t>> DownloadUpdate(const PendingUpdate& update, const DownloadCallbacks& callbacks,
                                                 const DownloadLimits& limits,
                                                 const cancellation::CancelToken& cancel) {
  const bool insecure_allowed = update.settings.dangerous_insecure_transport_protocol;
  // A URL that does not parse is left to the client, which names it in its error.
  if (std::optional<http::UrlParts> url = http::ParseUrl(update.download_url);
      url && url->scheme != "https" && !insecure_allowed) {
    return Error(kArtefactNotHttpsError);
  }

  http::Request request;
  request.method = "GET";
  request.url = update.download_url;
  request.headers = update.headers;
  if (!http::FindHeader(request.headers, "Accept")) {
    request.headers.push_back({"Accept", "application/octet-stream"});
  }

  http::ClientOptions options;
  options.accept_invalid_certs = update.settings.dangerous_accept_invalid_certs;
  options.accept_invalid_hostnames = update.settings.dangerous_accept_invalid_hostnames;
  options.timeout = update.timeout;
  if (limits.total_timeout && (!options.timeout || *limits.total_timeout < *options.timeout)) {
    options.timeout = limits.total_timeout;
  }
  options.idle_timeout = limits.idle_timeout;
  options.proxy = update.proxy;
  options.max_redirects = 10;
  options.https_only = !insecure_allowed;
  options.cancel = cancel;
  ORVANE_ASSIGN_OR_RETURN(http::Client client, http::Client::Create(std::move(options)));

  // Key and signature are decoded now so that the digest can follow the body;
  // their faults are reported by Finish, after the download.
  SignatureVerifier verifier(update.settings.pubkey, update.signature);
  ArtefactBuffer body(verifier, limits.max_artefact_bytes);
  std::optional<std::uint64_t> content_length;
  bool announced_too_much = false;

  auto on_head = [&](const http::ResponseHead& head) {
    if (!IsSuccess(head.status)) return http::BodyDecision::kSkip;
    content_length = head.content_length;
    if (content_length && *content_length > limits.max_artefact_bytes) {
      announced_too_much = true;
      return http::BodyDecision::kSkip;
    }
    body.Announce(content_length);
    return http::BodyDecision::kRead;
  };

  auto on_chunk = [&](std::string_view piece) {
    if (piece.empty()) return true;
    if (!body.Append(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()))) return false;
    if (callbacks.on_chunk) callbacks.on_chunk(piece.size(), content_length);
    return true;
  };

  Result<http::ResponseHead> sent = client.Send(request, on_head, on_chunk);
  if (announced_too_much || body.over_limit()) return Error(ArtefactTooLargeError(limits.max_artefact_bytes));
  if (!sent.ok()) return sent.error();
  const http::ResponseHead& head = *sent;
  if (!IsSuccess(head.status)) return Error(StatusFailure(head.status));

  if (callbacks.on_finish) callbacks.on_finish();
  body.StopHelpers(/*hash_all=*/true);
  ORVANE_RETURN_IF_ERROR(verifier.Finish(body.bytes()));
  // Only now is the trusted comment the signer's word.
  ORVANE_RETURN_IF_ERROR(CheckTrustedCommentVersion(verifier.trusted_comment(), update.version));
  return std::move(body).Take();
}

}  // namespace orvane::updater
