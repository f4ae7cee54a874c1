#pragma once
// A web view directory that outlives the window host: commands, channels and
// background tasks keep a shared reference to it, and it forwards to the
// window host while one is attached. Once the host detaches (the program is
// ending), lookups find nothing and evaluations report the web view as gone.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/webview_directory.h"

namespace orvane::bridge {

class WebviewRelay : public WebviewDirectory {
 public:
  // Forwards to `target` from now on; null detaches. Thread-safe.
  void Attach(WebviewDirectory* target);
  bool IsAttachedTo(const WebviewDirectory* target) const;

  std::optional<WebviewInfo> FindWebview(std::string_view label) const override;
  bool EvaluateScript(const std::string& label, std::string script) override;

 private:
  mutable std::mutex mutex_;
  WebviewDirectory* target_ = nullptr;  // guarded by mutex_
};

}  // namespace orvane::bridge
