#include "engine/webkit/engine_adapter_internal.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "support/handoff.h"

namespace orvane::engine::webkit {

namespace {

// The body as bytes the engine reads in place: the string moves into the
// GBytes, which frees it when the engine lets go, so even a large reply is
// never copied on its way out.
GBytes* BodyBytes(std::string body) {
  if (body.empty()) return g_bytes_new(nullptr, 0);
  auto held = std::make_unique<std::string>(std::move(body));
  const char* data = held->data();
  const gsize size = held->size();
  return g_bytes_new_with_free_func(data, size, handoff::DeleteHandedOff<std::string>,
                                    handoff::HandOff(std::move(held)));
}

// Replies to `request` with `reply`. The headers go on the response itself:
// fetch sees no content type set only through the request's own setter.
void FinishWithResponse(WebKitURISchemeRequest* request, SchemeResponse reply) {
  const gsize size = reply.body.size();
  GBytes* bytes = BodyBytes(std::move(reply.body));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(reply.status),
                                        reply.reason.empty() ? nullptr : reply.reason.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : reply.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Ends `request` as a failed load: the page's fetch rejects with a network
// error and reads nothing.
void FinishRefused(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "request refused");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// One custom-scheme request while the host holds it. It is finished once, by a
// reply or a refusal; when the last holder lets go without finishing it, it is
// refused then. Either way the engine's request, and the body the engine keeps
// with it, are released at once instead of living as long as the process. The
// engine's request is finished and released on the main thread only, whichever
// thread replies or lets go.
class PendingSchemeRequest {
 public:
  explicit PendingSchemeRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  PendingSchemeRequest(const PendingSchemeRequest&) = delete;
  PendingSchemeRequest& operator=(const PendingSchemeRequest&) = delete;

  ~PendingSchemeRequest() {
    WebKitURISchemeRequest* request = request_;
    const bool unanswered = !finished_.load();
    OnMainThread([request, unanswered] {
      if (unanswered) FinishRefused(request);
      g_object_unref(request);
    });
  }

  // The body, at most `limit` + 1 bytes of it (the rest is never read). Main
  // thread, before the request is finished.
  std::string ReadBody(std::size_t limit) const {
    std::string out;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request_);
    if (!stream) return out;
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;
    char buf[65536];
    while (out.size() < most) {
      gssize n = g_input_stream_read(stream, buf, std::min(sizeof buf, most - out.size()), nullptr, nullptr);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    g_object_unref(stream);
    return out;
  }

  // The first call finishes the request; later ones do nothing. Any thread.
  void Finish(SchemeResponse response) {
    if (finished_.exchange(true)) return;
    auto* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_));
    OnMainThread([request, response = std::move(response)]() mutable {
      if (response.refused) {
        FinishRefused(request);
      } else {
        FinishWithResponse(request, std::move(response));
      }
      g_object_unref(request);
    });
  }

 private:
  WebKitURISchemeRequest* request_;  // one reference, given up by the destructor
  std::atomic<bool> finished_{false};
};

}  // namespace

Status WebKitEngine::RegisterScheme(ContextId context_id, const CustomScheme& scheme) {
  auto it = contexts_.find(context_id);
  if (it == contexts_.end()) return Error("unknown web context");
  WebKitWebContext* context = it->second.get();
  std::string key = std::to_string(context_id) + "/" + scheme.name;
  if (schemes_.count(key)) {
    schemes_[key]->scheme = scheme;
    return Ok();
  }
  auto state = std::make_unique<SchemeState>(SchemeState{scheme});
  webkit_web_context_register_uri_scheme(
      context, scheme.name.c_str(),
      +[](WebKitURISchemeRequest* request, gpointer data) {
        static_cast<WebKitEngine*>(
            g_object_get_data(G_OBJECT(webkit_uri_scheme_request_get_web_view(request)), "orvane-engine"))
            ->OnSchemeRequest(static_cast<SchemeState*>(data), request);
      },
      state.get(), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.name.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.name.c_str());
  schemes_[key] = std::move(state);
  return Ok();
}

void WebKitEngine::OnSchemeRequest(SchemeState* state, WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* vs = static_cast<ViewState*>(g_object_get_data(G_OBJECT(view), "orvane-view"));
  SchemeRequest r;
  r.uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  r.method = method ? method : "GET";
  r.path = webkit_uri_scheme_request_get_path(request);
  r.webview_label = vs ? vs->label : std::string();
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name;
    const char* value;
    while (soup_message_headers_iter_next(&iter, &name, &value)) r.headers.emplace_back(name, value);
  }
  auto pending = std::make_shared<PendingSchemeRequest>(request);
  auto read_body = [pending](std::size_t limit) { return pending->ReadBody(limit); };
  auto respond = [pending](SchemeResponse response) { pending->Finish(std::move(response)); };
  state->scheme.handler(r, read_body, respond);
}

std::string WebKitEngine::SchemeOrigin(const std::string& scheme, bool) const { return scheme + "://localhost"; }

}  // namespace orvane::engine::webkit
