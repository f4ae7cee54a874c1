#pragma once
// A small HTTP(S) client on libcurl for the updater.
//
// Contract:
//  - Certificates are verified against the operating system's trust store and
//    host names are checked, unless the options switch either check off.
//  - `timeout` (when set) bounds one request from connecting to the end of the body.
//  - Proxy: `proxy` when set; otherwise the environment's HTTPS_PROXY/https_proxy
//    (https URLs), HTTP_PROXY/http_proxy (http URLs; ignored while REQUEST_METHOD is
//    set), ALL_PROXY/all_proxy, with exceptions from NO_PROXY/no_proxy.
//  - Redirects are followed, at most `max_redirects`.
//  - The request's own headers replace the client's (a request may set its own User-Agent).
//  - Errors carry the texts pages and callers see: "builder error", "error sending request",
//    "error following redirect", "request or response body error", "error decoding response body",
//    each followed by " for url (<url>)" when the request URL is known.
//  - Send() blocks the calling thread (call it on the task runtime, never on the main thread).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace orvane::http {

inline constexpr char kUpdaterUserAgent[] = "bridge-plugin-updater/2.10.1";

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};

struct ClientOptions {
  std::string user_agent = kUpdaterUserAgent;
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::string> proxy;  // an absolute URL; absent: the environment decides
  int max_redirects = 10;
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;  // sent in order; replace the client's own of the same name
};

struct ResponseHead {
  int status = 0;
  std::string reason;              // reason phrase as sent by the server (may be empty)
  std::vector<Header> headers;     // of the final response, after redirects
  std::optional<std::uint64_t> content_length;
  std::string url;                 // final URL after redirects
};

// What the caller wants after seeing the response head.
enum class BodyDecision { kRead, kSkip };

using HeadCallback = std::function<BodyDecision(const ResponseHead&)>;
// Called for each piece of the body as it arrives; return false to abort the transfer
// (the request then fails with "request or response body error").
using ChunkCallback = std::function<bool(std::string_view chunk)>;

class Client {
 public:
  // Fails with "builder error" texts when the options cannot be used (for example a
  // proxy URL the client cannot use).
  static Result<Client> Create(ClientOptions options);

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

  // Sends the request; on_head is called once with the final response head; when it
  // answers kRead, on_chunk receives the body. Returns the head on success.
  Result<ResponseHead> Send(const Request& request, const HeadCallback& on_head,
                            const ChunkCallback& on_chunk) const;

  const ClientOptions& options() const;

 private:
  struct State;
  explicit Client(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The reason phrase of a status code as HTTP names it ("Not Found"), or empty.
std::string_view CanonicalReason(int status);

}  // namespace orvane::http
