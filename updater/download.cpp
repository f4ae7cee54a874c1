#include "updater/download.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/http_client.h"
#include "updater/signature_verifier.h"

namespace orvane::updater {
namespace {

std::string StatusFailure(int status) {
  std::string_view reason = http::CanonicalReason(status);
  return "Download request failed with status: " + std::to_string(status) + " " +
         (reason.empty() ? std::string("<unknown status code>") : std::string(reason));
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

Result<std::vector<std::uint8_t>> DownloadUpdate(const PendingUpdate& update,
                                                 const DownloadCallbacks& callbacks,
                                                 const DownloadLimits& limits) {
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
  ORVANE_ASSIGN_OR_RETURN(http::Client client, http::Client::Create(std::move(options)));

  // Key and signature are decoded now so that the digest can follow the body;
  // their faults are reported by Finish, after the download.
  SignatureVerifier verifier(update.settings.pubkey, update.signature);

  std::vector<std::uint8_t> body;
  std::optional<std::uint64_t> content_length;
  bool over_limit = false;

  auto on_head = [&](const http::ResponseHead& head) {
    if (!IsSuccess(head.status)) return http::BodyDecision::kSkip;
    content_length = head.content_length;
    if (content_length) {
      if (*content_length > limits.max_artefact_bytes) {
        over_limit = true;
      } else {
        try {
          body.reserve(static_cast<std::size_t>(*content_length));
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
    try {
      body.insert(body.end(), bytes, bytes + piece.size());
    } catch (const std::exception&) {
      return false;  // out of memory: the client reports a body error
    }
    verifier.Update(std::span(bytes, piece.size()));
    if (callbacks.on_chunk) callbacks.on_chunk(piece.size(), content_length);
    return true;
  };

  ORVANE_ASSIGN_OR_RETURN(http::ResponseHead head, client.Send(request, on_head, on_chunk));
  if (!IsSuccess(head.status)) return Error(StatusFailure(head.status));

  if (callbacks.on_finish) callbacks.on_finish();
  Status verdict = verifier.Finish(body);
  if (!verdict.ok()) return verdict.error();
  return body;
}

}  // namespace orvane::updater
