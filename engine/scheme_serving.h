#pragma once
// Custom schemes: the host registers a scheme per web context and answers its
// requests with the request and reply types below. Main thread.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_ids.h"
#include "support/result.h"

namespace orvane::engine {

// A request to one of the custom schemes, as the engine hands it over.
struct SchemeRequest {
  std::string uri;  // in the `<scheme>://localhost/...` form
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string path;           // undecoded, query left out
  std::string webview_label;  // label of the web view that sent it
};

struct SchemeResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The request is refused without a reply: the engine ends it as a failed
  // load (the page's fetch rejects with a network error and reads nothing) and
  // releases it at once. The other members are then ignored.
  bool refused = false;

  static SchemeResponse Refusal() {
    SchemeResponse response;
    response.refused = true;
    return response;
  }
};

// Answers a scheme request, once, from any thread; the engine finishes it on
// the main thread. When the last copy of a responder goes without having been
// called, the engine refuses the request (as SchemeResponse::Refusal()), so an
// unanswered request never stays held.
using SchemeResponder = std::function<void(SchemeResponse)>;
// Body reader: reading the body is deferred until the handler asks for it.
// It reads at most `limit` + 1 bytes: a result longer than `limit` means the
// body is larger, and the rest of it is never read.
using SchemeBodyReader = std::function<std::string(std::size_t limit)>;
using SchemeHandler = std::function<void(const SchemeRequest&, const SchemeBodyReader&, SchemeResponder)>;

struct CustomScheme {
  std::string name;
  SchemeHandler handler;
};

class SchemeServing {
 public:
  virtual ~SchemeServing() = default;

  // Registering a scheme again for the same context replaces its handler.
  virtual Status RegisterScheme(ContextId context, const CustomScheme& scheme) = 0;
  // How custom schemes appear to pages: WebKitGTK serves `<scheme>://localhost/`.
  virtual std::string SchemeOrigin(const std::string& scheme, bool https) const = 0;
};

}  // namespace orvane::engine
