#include "updater/download.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/page_warmer.h"
#include "support/curl_url.h"
#include "support/http_client.h"
#include "updater/digest_feeder.h"
#include "updater/signature_verifier.h"

namespace orvane::updater {
namespace {

std::string StatusFailure(int status) {
  std::string_view reason = http::CanonicalReason(status);
  return "Download request failed with status: " + std::to_string(status) + " " +
         (reason.empty() ? std::string("<unknown status code>") : std::string(reason));
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// From this announced size on, helper threads prepare the buffer's pages and hash it.
constexpr std::size_t kHelperThreshold = std::size_t{4} << 20;

}  // namespace

Result<std::vector<std::uint8_t>> DownloadUpdate(const PendingUpdate& update, const DownloadCallbacks& callbacks,
                                                 const DownloadLimits& limits, const CancelToken& cancel) {
  // A URL that does not parse is left to the client, which names it in its error.
  if (std::optional<http::UrlParts> url = http::ParseUrl(update.download_url); url && url->scheme != "https") {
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
  options.proxy = update.proxy;
  options.max_redirects = 10;
  options.https_only = true;
  options.cancel = cancel;
  ORVANE_ASSIGN_OR_RETURN(http::Client client, http::Client::Create(std::move(options)));

  // Key and signature are decoded now so that the digest can follow the body;
  // their faults are reported by Finish, after the download.
  SignatureVerifier verifier(update.settings.pubkey, update.signature);

  std::vector<std::uint8_t> body;
  std::optional<std::uint64_t> content_length;
  bool over_limit = false;
  // Helpers working on the buffer's storage while it fills; declared after the
  // buffer (and the verifier), so they end before it goes.
  platform::PageWarmer warmer;
  DigestFeeder feeder;

  auto on_head = [&](const http::ResponseHead& head) {
    if (!IsSuccess(head.status)) return http::BodyDecision::kSkip;
    content_length = head.content_length;
    if (content_length) {
      if (*content_length > limits.max_artefact_bytes) {
        over_limit = true;
      } else {
        try {
          body.reserve(static_cast<std::size_t>(*content_length));
          // A large artefact that is hashed as it arrives is hashed by a helper,
          // so receiving and hashing overlap; its storage now stays in place.
          if (body.capacity() >= kHelperThreshold) {
            warmer.Start(body.data(), body.capacity());
            if (verifier.HashesPieces()) feeder.Start(verifier, body.data());
          }
        } catch (const std::exception&) {
          // Not enough memory at once; the buffer then grows with the pieces.
        }
      }
    }
    return http::BodyDecision::kRead;
  };

  auto on_chunk = [&](std::string_view piece) {
    if (piece.empty()) return true;
    if (over_limit || piece.size() > limits.max_artefact_bytes - body.size()) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
    if (piece.size() > body.capacity() - body.size()) {
      // More than announced: the storage is about to move, so the helpers end
      // first, and the rest is hashed here.
      feeder.Drain();
      warmer.Stop();
    }
    try {
      body.insert(body.end(), bytes, bytes + piece.size());
    } catch (const std::exception&) {
      return false;  // out of memory: the client reports a body error
    }
    if (feeder.running()) {
      feeder.Publish(body.size());
    } else {
      verifier.Update(std::span(bytes, piece.size()));
    }
    if (callbacks.on_chunk) callbacks.on_chunk(piece.size(), content_length);
    return true;
  };

  Result<http::ResponseHead> sent = client.Send(request, on_head, on_chunk);
  warmer.Stop();
  if (!sent.ok()) return sent.error();
  const http::ResponseHead& head = *sent;
  if (!IsSuccess(head.status)) return Error(StatusFailure(head.status));

  if (callbacks.on_finish) callbacks.on_finish();
  feeder.Drain();
  Status verdict = verifier.Finish(body);
  if (!verdict.ok()) return verdict.error();
  return body;
}

}  // namespace orvane::updater
