#pragma once
// The WebKitGTK 4.1 engine adapter (GTK windows, WebKit web views).

#include <functional>
#include <memory>

#include "engine/engine.h"

namespace orvane::engine {

class WindowWidgets;  // engine/window_widgets_gtk.h

struct WebKitEngineHooks {
  // Called on the main thread when the last window of the process is gone.
  std::function<void()> last_window_closed;
  // Opens an address with the user's default handler (the missing-engine dialog's link).
  std::function<void(const std::string& url)> open_url;
};

struct WebKitEngineParts {
  std::unique_ptr<EngineAdapter> adapter;
  // The same engine's windows as GTK widgets, for the desktop code that shows
  // its own parts in them (the menus); valid as long as `adapter`.
  WindowWidgets* widgets = nullptr;
};

// Call on the main thread after the GTK event loop exists.
WebKitEngineParts CreateWebKitEngine(WebKitEngineHooks hooks);

}  // namespace orvane::engine
