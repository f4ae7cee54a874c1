#pragma once
// Custom schemes: the host registers a scheme per web context and answers its
// requests (webview_attributes.h holds the request and reply types). Main thread.

#include <string>

#include "engine/engine_ids.h"
#include "engine/webview_attributes.h"
#include "support/result.h"

namespace orvane::engine {

class SchemeServing {
 public:
  virtual ~SchemeServing() = default;

  // Registering a scheme again for the same context replaces its handler.
  virtual Status RegisterScheme(ContextId context, const CustomScheme& scheme) = 0;
  // How custom schemes appear to pages: WebKitGTK serves `<scheme>://localhost/`.
  virtual std::string SchemeOrigin(const std::string& scheme, bool https) const = 0;
};

}  // namespace orvane::engine
