#pragma once
// What the bridge needs of the web views: finding one by label, and
// evaluating a script in it (the only way the host talks to a page).

#include <optional>
#include <string>
#include <string_view>

#include "bridge/invoke.h"

namespace orvane::bridge {

class WebviewDirectory {
 public:
  virtual ~WebviewDirectory() = default;

  // The web view called `label` and its window, or nullopt when it no longer
  // exists. Main thread.
  virtual std::optional<WebviewInfo> FindWebview(std::string_view label) const = 0;

  // Evaluates `script` in the main frame of the web view called `label`.
  // Returns false when the web view is known to be gone; a script that throws,
  // or a view that vanishes while a posted evaluation waits, goes unnoticed.
  // Thread-safe: called from another thread, the evaluation is posted to the
  // main thread and runs in the order requested.
  virtual bool EvaluateScript(const std::string& label, std::string script) = 0;
};

}  // namespace orvane::bridge
