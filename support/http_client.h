#pragma once
// A small HTTP(S) client on libcurl for the updater.
//
// Contract:
//  - Certificates are verified against the operating system's trust store and
//    host names are checked, unless the options switch either check off
//    (`accept_invalid_certs` accepts any certificate, and so any name;
//    `accept_invalid_hostnames` keeps the chain check and skips the name check).
//    SSL_CERT_FILE and SSL_CERT_DIR, when set, name the trust store instead of
//    the system bundle.
//  - `timeout` (when set) bounds one request from connecting to the end of the body,
//    redirects included. `idle_timeout` (when set) ends a request on which nothing
//    arrives (no line of a response head, no byte of a body) for that long, the wait
//    for the connection and its handshake included; it is checked at least once a
//    second, so it strikes within a second of its value.
//  - Proxy: `proxy` when set, for every request; otherwise the environment's
//    HTTPS_PROXY/https_proxy (https URLs), HTTP_PROXY/http_proxy (http URLs; ignored
//    while REQUEST_METHOD is set), ALL_PROXY/all_proxy, with exceptions from
//    NO_PROXY/no_proxy (rules in support/http_proxy.h), decided again for every
//    redirect target. The environment is read once, by Create().
//  - Redirects (301, 302, 303, 307, 308 with a Location) are followed, at most
//    `max_redirects`; a further one fails with "error following redirect". So does a
//    redirect to a scheme other than http or https, and, with `https_only`, any
//    redirect to a scheme other than https (a request URL that is not https then
//    fails with "builder error"): every hop of such a request is https. 303, and 301/302 after a POST,
//    continue with GET. Authorization, Cookie and Proxy-Authorization headers are
//    dropped when a redirect leaves the scheme, host and port of the request.
//  - The request's own headers replace the client's (a request may set its own User-Agent).
//  - Errors carry the texts pages and callers see. The errors of making a request name
//    it: " for url (<url>)" follows the text, with the URL of the request that failed
//    (after redirects, the redirect target; the builder error of a URL that cannot be
//    read has none). The errors of reading and decoding a response's body name no URL:
//      "builder error"                  options, URL or headers that cannot be used
//      "error sending request"          no final response head: name resolution, connection,
//                                       proxy, TLS, timeout or idle timeout, a broken
//                                       response head
//      "error following redirect"       too many redirects, a redirect to another scheme
//      "request or response body error" after the final head: the body broke off, the
//                                       timeout or idle timeout struck, or on_chunk asked
//                                       to stop (no URL)
//      "error decoding response body"   not produced by Send(): the text for a body the
//                                       caller read but cannot decode (no URL)
//  - Cancellation: once `cancel` is cancelled, a Send() in progress stops within
//    moments (the waiting transfer is woken, not polled) and fails with "error sending
//    request" before the final head, "request or response body error" after it; a
//    Send() that starts cancelled fails at once without connecting.
//  - Send() blocks the calling thread (call it on the task runtime, never on the main thread).
//    A Client is immutable after Create(); one Client may be used by several threads at once
//    (every Send() has its own transfer).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/cancel_token.h"
#include "support/result.h"

namespace orvane::http {

inline constexpr char kUpdaterUserAgent[] = "bridge-plugin-updater/2.10.1";

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};

// The value of the first header named `name` (compared without regard to case).
std::optional<std::string_view> FindHeader(const std::vector<Header>& headers, std::string_view name);

// The kinds of failure, and their texts.
enum class ErrorKind { kBuilder, kRequest, kRedirect, kBody, kDecode };

// "builder error", "error sending request", ... followed by " for url (" + url + ")"
// when `url` is not empty. Body and decoding errors are made without a URL.
std::string ErrorText(ErrorKind kind, std::string_view url = {});

struct ClientOptions {
  std::string user_agent = kUpdaterUserAgent;
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::chrono::milliseconds> idle_timeout;  // longest silence of a request
  std::optional<std::string> proxy;                       // an absolute URL; absent: the environment decides
  int max_redirects = 10;
  bool https_only = false;  // every hop must be https (the proxy itself may be http)
  cancellation::CancelToken cancel;  // ends every transfer of this client when cancelled
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;  // sent in order; replace the client's own of the same name
};

struct ResponseHead {
  int status = 0;
  std::string reason;                           // reason phrase as sent by the server (may be empty)
  std::vector<Header> headers;                  // of the final response, after redirects
  std::optional<std::uint64_t> content_length;  // Content-Length, read by ParseContentLength
  std::string url;                              // final URL after redirects
};

// Reads a Content-Length value: an unsigned decimal integer (a leading '+' is accepted,
// blanks around it are ignored). Nothing when the value is not plain visible ASCII, not
// a number, or does not fit in 64 bits.
std::optional<std::uint64_t> ParseContentLength(std::string_view value);

// What the caller wants after seeing the response head.
enum class BodyDecision { kRead, kSkip };

// Both callbacks run on the thread that called Send(); an empty callback means kRead
// (on_head) or "discard the body" (on_chunk). They must not throw: an exception is
// caught and ends the transfer like a refusal.
using HeadCallback = std::function<BodyDecision(const ResponseHead&)>;
// Called for each piece of the body as it arrives; return false to abort the transfer
// (the request then fails with "request or response body error").
using ChunkCallback = std::function<bool(std::string_view chunk)>;

class Client {
 public:
  // Fails with "builder error" when the options cannot be used (a proxy URL the client
  // cannot use, a negative timeout or redirect limit, an idle timeout that is not
  // positive). Reads the environment's proxy and trust-store variables.
  static Result<Client> Create(ClientOptions options);

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

  // Sends the request; on_head is called once with the final response head (never for
  // a redirect that is followed); when it answers kRead, on_chunk receives the body
  // piece by piece, as the transport delivers it. Returns the head on success, also
  // when on_head answered kSkip. Any status is a success here: the caller judges it.
  Result<ResponseHead> Send(const Request& request, const HeadCallback& on_head, const ChunkCallback& on_chunk) const;

  const ClientOptions& options() const;

 private:
  struct State;
  explicit Client(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The reason phrase of a status code as the IANA HTTP status code registry names it
// ("Not Found"), or empty for a code without one.
std::string_view CanonicalReason(int status);

}  // namespace orvane::http
