#pragma once
// The WebKitGTK 4.1 engine adapter (GTK windows, WebKit web views).

#include <functional>
#include <memory>

#include "engine/engine.h"

namespace orvane::engine {

struct WebKitEngineHooks {
  // Called on the main thread when the last window of the process is gone.
  std::function<void()> last_window_closed;
  // Opens an address with the user's default handler (the missing-engine dialog's link).
  std::function<void(const std::string& url)> open_url;
};

// Call on the main thread after the GTK event loop exists.
std::unique_ptr<EngineAdapter> CreateWebKitEngine(WebKitEngineHooks hooks);

}  // namespace orvane::engine
