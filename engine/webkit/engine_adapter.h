#pragma once
// The WebKitGTK 4.1 engine adapter (GTK windows, WebKit web views).

#include <functional>
#include <memory>

#include "engine/engine.h"

namespace orvane::engine::webkit {

class WindowWidgets;  // engine/webkit/window_widgets_gtk.h

struct EngineHooks {
  // Called on the main thread when the last window of the process is gone.
  std::function<void()> last_window_closed;
  // Opens an address with the user's default handler (the missing-engine dialog's link).
  std::function<void(const std::string& url)> open_url;
};

struct EngineParts {
  std::unique_ptr<EngineAdapter> adapter;
  // The same engine's windows as GTK widgets, for the desktop code that shows
  // its own parts in them (the menus); valid as long as `adapter`.
  WindowWidgets* widgets = nullptr;
};

// Call on the main thread after the GTK event loop exists.
EngineParts CreateEngine(EngineHooks hooks);

}  // namespace orvane::engine::webkit
