// The HTTP client on libcurl: each hop of a request is one transfer, driven through
// a multi handle so that a cancellation wakes its wait.
#include "support/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

#include "support/http_proxy.h"
#include "support/http_rules.h"
#include "support/http_url.h"

namespace orvane::http {
namespace {

// libcurl's global state is set up once per process, before the first handle exists.
void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

struct MultiDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

constexpr long kBufferSize = 128L * 1024;
// How long one wait for the transfer's sockets may last; a cancellation wakes it early.
constexpr int kPollMs = 1000;

using Clock = std::chrono::steady_clock;

// What one transfer (one hop of a request) saw.
struct Transfer {
  const HeadCallback* on_head = nullptr;
  const ChunkCallback* on_chunk = nullptr;
  std::string url;
  Clock::time_point last_arrival = Clock::now();  // of a head line or a body piece

  ResponseHead head;
  bool in_head = false;        // a status line was seen, its head is not complete yet
  bool head_complete = false;  // the final head was handed to on_head
  bool follow = false;         // the response is a redirect to follow
  std::optional<UrlParts> redirect_to;
  bool skip_body = false;  // on_head answered kSkip
  bool refused = false;    // a callback asked to stop, or threw
};

// Called at the blank line that ends a response head. Returns false to stop the
// transfer (a redirect to follow, a skipped body, a refusing callback).
bool FinishHead(Transfer& t) {
  t.in_head = false;
  if (const std::optional<std::string_view> length = FindHeader(t.head.headers, "Content-Length")) {
    t.head.content_length = ParseContentLength(*length);
  }
  if (IsRedirectStatus(t.head.status)) {
    if (const std::optional<std::string_view> location = FindHeader(t.head.headers, "Location")) {
      // A Location that is no URL at all is not followed: the 3xx is the final answer.
      t.redirect_to = ResolveUrl(t.url, TrimBlanks(*location));
      if (t.redirect_to) {
        t.follow = true;
        return false;
      }
    }
  }
  t.head_complete = true;
  BodyDecision decision = BodyDecision::kRead;
  if (t.on_head != nullptr && *t.on_head) {
    try {
      decision = (*t.on_head)(t.head);
    } catch (...) {
      t.refused = true;
      return false;
    }
  }
  if (decision == BodyDecision::kSkip) {
    t.skip_body = true;
    return false;
  }
  return true;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  t.last_arrival = Clock::now();
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

  if (t.head_complete) return n;  // trailers of a chunked body
  if (line.starts_with("HTTP/")) {
    // A new status line: a fresh head (after an interim 1xx response).
    t.head = ResponseHead{};
    t.head.url = t.url;
    t.in_head = true;
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      std::string_view rest = line.substr(space + 1);
      const std::string_view code = rest.substr(0, rest.find(' '));
      if (code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        t.head.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
      }
      if (rest.size() > 3) t.head.reason = std::string(TrimBlanks(rest.substr(3)));
    }
    return n;
  }
  if (!t.in_head) return n;
  if (line.empty()) {
    if (t.head.status >= 100 && t.head.status < 200 && t.head.status != 101) {
      t.in_head = false;  // interim response; the real one follows
      return n;
    }
    return FinishHead(t) ? n : 0;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !t.head.headers.empty()) {
    // An obsolete folded continuation of the previous header.
    t.head.headers.back().value += " ";
    t.head.headers.back().value += TrimBlanks(line);
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  t.head.headers.push_back(
      Header{std::string(TrimBlanks(line.substr(0, colon))), std::string(TrimBlanks(line.substr(colon + 1)))});
  return n;
}

size_t OnBodyPiece(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  t.last_arrival = Clock::now();
  if (!t.head_complete || t.skip_body) return 0;
  if (t.on_chunk == nullptr || !*t.on_chunk || n == 0) return n;
  try {
    if ((*t.on_chunk)(std::string_view(data, n))) return n;
  } catch (...) {
  }
  t.refused = true;
  return 0;
}

// libcurl's progress callback: stops a transfer that is busy moving data when the
// request is cancelled (a waiting one is woken by Perform instead).
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const cancellation::CancelToken*>(user)->cancelled() ? 1 : 0;
}

// Runs the transfer of `easy` through `multi` until it ends or `cancel` is cancelled.
// The wait for its sockets is woken by the cancellation itself, so a transfer that
// waits on a silent server stops at once. Cancelled: CURLE_ABORTED_BY_CALLBACK.
// With `idle`, a transfer on which nothing arrived for that long (t.last_arrival)
// ends with CURLE_OPERATION_TIMEDOUT.
CURLcode Perform(CURLM* multi, CURL* easy, const cancellation::CancelToken& cancel, const Transfer& t,
                 std::optional<std::chrono::milliseconds> idle) {
  if (cancel.cancelled()) return CURLE_ABORTED_BY_CALLBACK;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  cancellation::CancelToken::Registration wake = cancel.OnCancel([multi] { curl_multi_wakeup(multi); });
  CURLcode result = CURLE_GOT_NOTHING;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
      }
      break;
    }
    if (cancel.cancelled()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int wait_ms = kPollMs;
    if (idle) {
      const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.last_arrival);
      if (quiet >= *idle) {
        result = CURLE_OPERATION_TIMEDOUT;
        break;
      }
      wait_ms = static_cast<int>(std::min<std::chrono::milliseconds::rep>(kPollMs, (*idle - quiet).count() + 1));
    }
    if (curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  wake = cancellation::CancelToken::Registration();  // no wake-up reaches `multi` from here on
  curl_multi_remove_handle(multi, easy);
  return result;
}

}  // namespace

struct Client::State {
  ClientOptions options;
  Environment environment;             // read once, for proxies and the trust store
  std::optional<std::string> ca_file;  // SSL_CERT_FILE
  std::optional<std::string> ca_path;  // SSL_CERT_DIR
};

Client::Client(std::unique_ptr<State> state) : state_(std::move(state)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

const ClientOptions& Client::options() const { return state_->options; }

Result<Client> Client::Create(ClientOptions options) {
  EnsureCurlInitialised();
  if (!UsableOptions(options)) return Error(ErrorText(ErrorKind::kBuilder));

  auto state = std::make_unique<State>();
  state->options = std::move(options);
  state->environment = ProcessEnvironment();
  auto non_empty = [&](std::string_view name) -> std::optional<std::string> {
    auto it = state->environment.find(name);
    if (it == state->environment.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
  state->ca_file = non_empty("SSL_CERT_FILE");
  state->ca_path = non_empty("SSL_CERT_DIR");
  return Client(std::move(state));
}

Result<ResponseHead> Client::Send(const Request& request, const HeadCallback& on_head,
                                  const ChunkCallback& on_chunk) const {
  const ClientOptions& options = state_->options;
  const Clock::time_point start = Clock::now();

  std::optional<UrlParts> current = ParseUrl(request.url);
  ORVANE_RETURN_IF_ERROR(CheckRequest(request, current, options));
  std::string url = request.url;

  if (options.cancel.cancelled()) return Error(ErrorText(ErrorKind::kRequest, url));
  EasyHandle easy(curl_easy_init());
  if (!easy) return Error(ErrorText(ErrorKind::kBuilder, url));
  // One multi handle for all hops: it keeps the connections, so a redirect to the
  // same server reuses its connection.
  MultiHandle multi(curl_multi_init());
  if (!multi) return Error(ErrorText(ErrorKind::kBuilder, url));

  std::string method = request.method;
  std::vector<Header> headers = request.headers;
  int redirects = 0;

  for (;;) {
    // Each hop is configured in full: URL, proxy and method may change on a redirect.
    CURL* h = easy.get();
    Transfer t;
    t.on_head = &on_head;
    t.on_chunk = &on_chunk;
    t.url = url;

    long timeout_ms = 0;
    if (options.timeout) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      const auto remaining = *options.timeout - elapsed;
      if (remaining.count() <= 0) return Error(ErrorText(ErrorKind::kRequest, url));
      timeout_ms = static_cast<long>(
          std::min<std::chrono::milliseconds::rep>(remaining.count(), std::numeric_limits<long>::max()));
    }

    std::string proxy;
    if (options.proxy) {
      proxy = *options.proxy;
    } else if (std::optional<std::string> from_env = EnvironmentProxyFor(url, state_->environment)) {
      proxy = *from_env;
    }

    HeaderList list;
    bool list_ok = true;
    for (const Header& hd : headers) {
      // "Name;" is libcurl's way of sending a header with an empty value ("Name:" would
      // remove it).
      const std::string line = hd.value.empty() ? hd.name + ";" : hd.name + ": " + hd.value;
      curl_slist* grown = curl_slist_append(list.get(), line.c_str());
      if (grown == nullptr) {
        list_ok = false;
        break;
      }
      (void)list.release();
      list.reset(grown);
    }
    if (!list_ok) return Error(ErrorText(ErrorKind::kBuilder, url));

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, options.https_only ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.empty() ? nullptr : options.user_agent.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms);
    // The proxy is decided here, never by libcurl's own reading of the environment:
    // an empty proxy means a direct connection, an empty exception list means none.
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    const long verify_peer = options.accept_invalid_certs ? 0L : 1L;
    const long verify_host = (options.accept_invalid_certs || options.accept_invalid_hostnames) ? 0L : 2L;
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, verify_peer);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, verify_host);
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYPEER, verify_peer);
    curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYHOST, verify_host);
    if (state_->ca_file) {
      curl_easy_setopt(h, CURLOPT_CAINFO, state_->ca_file->c_str());
      curl_easy_setopt(h, CURLOPT_PROXY_CAINFO, state_->ca_file->c_str());
    }
    if (state_->ca_path) {
      curl_easy_setopt(h, CURLOPT_CAPATH, state_->ca_path->c_str());
      curl_easy_setopt(h, CURLOPT_PROXY_CAPATH, state_->ca_path->c_str());
    }

    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    if (method == "HEAD") {
      curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBodyPiece);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &options.cancel);

    t.last_arrival = Clock::now();
    const CURLcode code = Perform(multi.get(), h, options.cancel, t, options.idle_timeout);

    if (t.follow) {
      if (redirects >= options.max_redirects) return Error(ErrorText(ErrorKind::kRedirect, url));
      if (!IsAllowedScheme(t.redirect_to->scheme, options) || t.redirect_to->host.empty()) {
        return Error(ErrorText(ErrorKind::kRedirect, url));
      }
      ++redirects;
      method = RedirectMethod(t.head.status, method);
      DropCredentialsOnOriginChange(*current, *t.redirect_to, headers);
      current = std::move(t.redirect_to);
      url = current->text;
      continue;
    }
    if (t.refused) return Error(ErrorText(ErrorKind::kBody));
    if (t.head_complete && (t.skip_body || code == CURLE_OK)) return std::move(t.head);
    if (t.head_complete) return Error(ErrorText(ErrorKind::kBody));
    return Error(ErrorText(ErrorKind::kRequest, url));
  }
}

}  // namespace orvane::http
