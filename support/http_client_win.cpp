// The HTTP client on WinHTTP. Each hop of a request is one WinHTTP request in
// asynchronous mode: the calling thread starts each step (send, receive the head,
// read a piece) and waits for its completion, so that it alone decides when the
// timeout, the idle timeout or a cancellation ends the wait (WinHTTP's own receive
// timeouts are not enforced everywhere). Ending a wait closes the request, which
// cancels its pending step. Redirects are followed here, not by WinHTTP, so that
// every hop gets the same checks (scheme, limit, proxy, credentials) as on Linux.
// Certificates are checked against the system's certificate store.
#include "support/http_client.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

#include "support/http_proxy.h"
#include "support/http_rules.h"
#include "support/http_url.h"
#include "support/percent_decode.h"
#include "support/utf16_win.h"

namespace orvane::http {
namespace {

// The size of one read: the largest piece a body is handed over in.
constexpr DWORD kReadPiece = 128 * 1024;
// How long closing a request may take to be confirmed before the waiting thread
// leaves it to WinHTTP (the hop's state then lives on until WinHTTP lets go of it).
constexpr std::chrono::seconds kCloseWait{5};

using Clock = std::chrono::steady_clock;

struct InternetDeleter {
  void operator()(void* handle) const { WinHttpCloseHandle(static_cast<HINTERNET>(handle)); }
};
using InternetHandle = std::unique_ptr<void, InternetDeleter>;

// What WinHTTP reported about the step in progress of one hop. WinHTTP calls back
// on threads of its own; the hop lives until WinHTTP says its handle is closing.
struct Hop {
  std::mutex lock;
  std::condition_variable changed;
  bool step_done = false;
  bool step_failed = false;
  DWORD bytes_read = 0;
  bool closed = false;
  // The read buffer belongs to the hop, not the waiting thread: a read that is
  // cancelled may still be writing into it until WinHTTP lets the handle go.
  std::string buffer = std::string(kReadPiece, '\0');
  std::shared_ptr<Hop> self;  // held for WinHTTP until the handle is closing
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD length) {
  auto* hop = reinterpret_cast<Hop*>(context);
  if (hop == nullptr) return;
  std::shared_ptr<Hop> keep;
  {
    std::lock_guard<std::mutex> guard(hop->lock);
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        hop->step_done = true;
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        hop->step_done = true;
        hop->bytes_read = length;
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        hop->step_done = true;
        hop->step_failed = true;
        break;
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        hop->closed = true;
        keep = std::move(hop->self);  // released after the lock, perhaps the last owner
        break;
      default:
        return;
    }
  }
  hop->changed.notify_all();
}

// One hop's request handle with its completion state; closing it (the destructor)
// cancels a pending step and waits, within kCloseWait, for WinHTTP to let it go.
class HopRequest {
 public:
  HopRequest() : hop_(std::make_shared<Hop>()) {}
  HopRequest(const HopRequest&) = delete;
  HopRequest& operator=(const HopRequest&) = delete;
  ~HopRequest() { Close(); }

  // Takes the request handle and routes its completions to this hop.
  bool Adopt(HINTERNET request) {
    request_ = request;
    hop_->self = hop_;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(hop_.get());
    if (WinHttpSetStatusCallback(request, &OnStatus,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK ||
        !WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
      hop_->self.reset();  // no callback will come
      WinHttpCloseHandle(request_);
      request_ = nullptr;
      return false;
    }
    return true;
  }

  HINTERNET get() const { return request_; }
  Hop& hop() { return *hop_; }

  void Close() {
    if (request_ == nullptr) return;
    WinHttpCloseHandle(request_);
    request_ = nullptr;
    std::unique_lock<std::mutex> guard(hop_->lock);
    hop_->changed.wait_for(guard, kCloseWait, [&] { return hop_->closed; });
  }

 private:
  std::shared_ptr<Hop> hop_;
  HINTERNET request_ = nullptr;
};

enum class Wait { kDone, kFailed, kTimedOut, kCancelled };

// Waits for the step in progress until it completes, the request's deadline or
// idle limit passes, or the request is cancelled.
Wait WaitForStep(Hop& hop, const std::optional<Clock::time_point>& deadline,
                 const std::optional<std::chrono::milliseconds>& idle, const bool& cancelled) {
  std::unique_lock<std::mutex> guard(hop.lock);
  std::optional<Clock::time_point> until = deadline;
  if (idle) {
    const Clock::time_point quiet_end = Clock::now() + *idle;
    if (!until || quiet_end < *until) until = quiet_end;
  }
  auto ready = [&] { return hop.step_done || cancelled; };
  if (until) {
    hop.changed.wait_until(guard, *until, ready);
  } else {
    hop.changed.wait(guard, ready);
  }
  if (cancelled) return Wait::kCancelled;
  if (!hop.step_done) return Wait::kTimedOut;
  hop.step_done = false;
  return hop.step_failed ? Wait::kFailed : Wait::kDone;
}

std::optional<std::wstring> QueryText(HINTERNET request, DWORD info) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

// The final response head of a hop: status, reason and the header lines as sent.
ResponseHead ReadHead(HINTERNET request, const std::string& url) {
  ResponseHead head;
  head.url = url;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    head.status = static_cast<int>(status);
  }
  if (std::optional<std::wstring> reason = QueryText(request, WINHTTP_QUERY_STATUS_TEXT)) {
    head.reason = std::string(TrimBlanks(utf16::ToUtf8(*reason)));
  }
  if (std::optional<std::wstring> raw = QueryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF)) {
    const std::string text = utf16::ToUtf8(*raw);
    size_t start = text.find("\r\n");  // the status line comes first
    while (start != std::string::npos && start + 2 < text.size()) {
      start += 2;
      const size_t end = text.find("\r\n", start);
      const std::string_view line =
          std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end;
      if (line.empty()) break;
      if ((line.front() == ' ' || line.front() == '\t') && !head.headers.empty()) {
        head.headers.back().value += " ";
        head.headers.back().value += TrimBlanks(line);
        continue;
      }
      const size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      head.headers.push_back(
          Header{std::string(TrimBlanks(line.substr(0, colon))), std::string(TrimBlanks(line.substr(colon + 1)))});
    }
  }
  if (const std::optional<std::string_view> length = FindHeader(head.headers, "Content-Length")) {
    head.content_length = ParseContentLength(*length);
  }
  return head;
}

// Whether a reply with `status` carries a body (RFC 9110: not 1xx, 204 or 304).
bool HasBody(int status) { return status >= 200 && status != 204 && status != 304; }

// The proxy of a hop in WinHTTP's form ("host:port"), or nothing for a direct
// connection. WinHTTP speaks only to http proxies.
struct ProxyChoice {
  std::wstring server;
  std::wstring username;
  std::wstring password;
};

std::optional<ProxyChoice> ProxyFor(const std::string& proxy_url) {
  std::optional<UrlParts> parts = ParseUrl(proxy_url);
  if (!parts || parts->scheme != "http" || parts->host.empty()) return std::nullopt;
  ProxyChoice choice;
  const std::string host = parts->host.find(':') != std::string::npos ? "[" + parts->host + "]" : parts->host;
  choice.server = utf16::FromUtf8(host + ":" + std::to_string(parts->port));
  // The credentials of a proxy URL ("http://user:secret@proxy:3128"), percent-decoded.
  const size_t scheme_end = proxy_url.find("://");
  const size_t at = proxy_url.find('@');
  const size_t slash = proxy_url.find('/', scheme_end + 3);
  if (scheme_end != std::string::npos && at != std::string::npos && (slash == std::string::npos || at < slash)) {
    const std::string userinfo = proxy_url.substr(scheme_end + 3, at - scheme_end - 3);
    const size_t colon = userinfo.find(':');
    choice.username = utf16::FromUtf8(url::PercentDecodeToUtf8(userinfo.substr(0, colon)));
    if (colon != std::string::npos)
      choice.password = utf16::FromUtf8(url::PercentDecodeToUtf8(userinfo.substr(colon + 1)));
  }
  return choice;
}

// Whether a proxy URL the caller gave can be used here: WinHTTP has no SOCKS and
// no TLS to the proxy.
bool WinHttpCanUseProxy(const std::string& proxy_url) { return ProxyFor(proxy_url).has_value(); }

// Adds the request's headers one by one, in order; a name given twice is sent twice.
bool AddHeaders(HINTERNET request, const std::vector<Header>& headers) {
  for (const Header& h : headers) {
    const std::wstring line = utf16::FromUtf8(h.name + ": " + h.value);
    if (!WinHttpAddRequestHeaders(request, line.c_str(), static_cast<DWORD>(line.size()), WINHTTP_ADDREQ_FLAG_ADD)) {
      return false;
    }
  }
  return true;
}

}  // namespace

struct Client::State {
  ClientOptions options;
  Environment environment;  // read once, for proxies
  InternetHandle session;
};

Client::Client(std::unique_ptr<State> state) : state_(std::move(state)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

const ClientOptions& Client::options() const { return state_->options; }

Result<Client> Client::Create(ClientOptions options) {
  if (!UsableOptions(options)) return Error(ErrorText(ErrorKind::kBuilder));
  if (options.proxy && !WinHttpCanUseProxy(*options.proxy)) return Error(ErrorText(ErrorKind::kBuilder));
  auto state = std::make_unique<State>();
  // The client's User-Agent goes with every request as an ordinary header (so that a
  // request's own replaces it); the session names none.
  state->session.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!state->session) return Error(ErrorText(ErrorKind::kBuilder));
  state->options = std::move(options);
  state->environment = ProcessEnvironment();
  return Client(std::move(state));
}

Result<ResponseHead> Client::Send(const Request& request, const HeadCallback& on_head,
                                  const ChunkCallback& on_chunk) const {
  const ClientOptions& options = state_->options;
  std::optional<Clock::time_point> deadline;
  if (options.timeout) deadline = Clock::now() + *options.timeout;

  std::optional<UrlParts> current = ParseUrl(request.url);
  ORVANE_RETURN_IF_ERROR(CheckRequest(request, current, options));
  std::string url = request.url;
  if (options.cancel.cancelled()) return Error(ErrorText(ErrorKind::kRequest, url));

  std::string method = request.method;
  std::vector<Header> headers;
  if (!options.user_agent.empty() && !FindHeader(request.headers, "User-Agent")) {
    headers.push_back({"User-Agent", options.user_agent});
  }
  headers.insert(headers.end(), request.headers.begin(), request.headers.end());
  int redirects = 0;

  for (;;) {
    const std::string proxy = options.proxy ? *options.proxy : EnvironmentProxyFor(url, state_->environment).value_or("");
    std::optional<ProxyChoice> via;
    if (!proxy.empty()) {
      via = ProxyFor(proxy);
      if (!via) return Error(ErrorText(ErrorKind::kRequest, url));  // a proxy of a kind WinHTTP cannot use
    }

    // A hop through a proxy gets a session of its own that names it: the proxy of a
    // session is what every WinHTTP honours (wine ignores one set on a request).
    InternetHandle proxy_session;
    if (via) {
      proxy_session.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, via->server.c_str(),
                                      WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
      if (!proxy_session) return Error(ErrorText(ErrorKind::kRequest, url));
    }
    HINTERNET session = via ? proxy_session.get() : state_->session.get();
    InternetHandle connection(WinHttpConnect(session, utf16::FromUtf8(current->host).c_str(),
                                             static_cast<INTERNET_PORT>(current->port), 0));
    if (!connection) return Error(ErrorText(ErrorKind::kRequest, url));
    const bool secure = current->scheme == "https";
    HopRequest hop;
    HINTERNET opened = WinHttpOpenRequest(connection.get(), utf16::FromUtf8(method).c_str(),
                                          utf16::FromUtf8(current->target).c_str(), nullptr, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
    if (opened == nullptr || !hop.Adopt(opened)) return Error(ErrorText(ErrorKind::kRequest, url));
    HINTERNET h = hop.get();

    // Redirects, cookies and authentication are this client's affair (or none of it).
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD disabled = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION;
    WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    if (secure && (options.accept_invalid_certs || options.accept_invalid_hostnames)) {
      DWORD flags = SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
      if (options.accept_invalid_certs) {
        flags |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                 SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
      }
      WinHttpSetOption(h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    if (via) {
      if (!via->username.empty()) {
        WinHttpSetOption(h, WINHTTP_OPTION_PROXY_USERNAME, via->username.data(),
                         static_cast<DWORD>(via->username.size()));
        WinHttpSetOption(h, WINHTTP_OPTION_PROXY_PASSWORD, via->password.data(),
                         static_cast<DWORD>(via->password.size()));
      }
    }

    bool cancelled = false;
    cancellation::CancelToken::Registration wake = options.cancel.OnCancel([&] {
      {
        std::lock_guard<std::mutex> guard(hop.hop().lock);
        cancelled = true;
      }
      hop.hop().changed.notify_all();
    });
    const std::optional<std::chrono::milliseconds> idle = options.idle_timeout;

    // The head: send, then receive the response's head.
    if (!AddHeaders(h, headers)) return Error(ErrorText(ErrorKind::kBuilder, url));
    bool head_ok = WinHttpSendRequest(h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                      reinterpret_cast<DWORD_PTR>(&hop.hop())) &&
                   WaitForStep(hop.hop(), deadline, idle, cancelled) == Wait::kDone &&
                   WinHttpReceiveResponse(h, nullptr) &&
                   WaitForStep(hop.hop(), deadline, idle, cancelled) == Wait::kDone;
    if (!head_ok) return Error(ErrorText(ErrorKind::kRequest, url));

    ResponseHead head = ReadHead(h, url);
    if (IsRedirectStatus(head.status)) {
      if (const std::optional<std::string_view> location = FindHeader(head.headers, "Location")) {
        // A Location that is no URL at all is not followed: the 3xx is the final answer.
        if (std::optional<UrlParts> target = ResolveUrl(url, TrimBlanks(*location))) {
          if (redirects >= options.max_redirects) return Error(ErrorText(ErrorKind::kRedirect, url));
          if (!IsAllowedScheme(target->scheme, options) || target->host.empty()) {
            return Error(ErrorText(ErrorKind::kRedirect, url));
          }
          ++redirects;
          method = RedirectMethod(head.status, method);
          DropCredentialsOnOriginChange(*current, *target, headers);
          current = std::move(target);
          url = current->text;
          continue;
        }
      }
    }

    BodyDecision decision = BodyDecision::kRead;
    if (on_head) {
      try {
        decision = on_head(head);
      } catch (...) {
        return Error(ErrorText(ErrorKind::kBody));
      }
    }
    if (decision == BodyDecision::kSkip || method == "HEAD") return head;

    std::string& piece = hop.hop().buffer;
    std::uint64_t received = 0;
    for (;;) {
      if (!WinHttpReadData(h, piece.data(), kReadPiece, nullptr) ||
          WaitForStep(hop.hop(), deadline, idle, cancelled) != Wait::kDone) {
        return Error(ErrorText(ErrorKind::kBody));
      }
      const DWORD got = hop.hop().bytes_read;
      if (got == 0) {
        // WinHTTP ends a body whose connection closed early like a whole one: a body
        // shorter than its Content-Length broke off.
        if (head.content_length && received != *head.content_length && HasBody(head.status)) {
          return Error(ErrorText(ErrorKind::kBody));
        }
        return head;
      }
      received += got;
      if (!on_chunk) continue;
      bool go_on = false;
      try {
        go_on = on_chunk(std::string_view(piece.data(), got));
      } catch (...) {
      }
      if (!go_on) return Error(ErrorText(ErrorKind::kBody));
    }
  }
}

}  // namespace orvane::http
