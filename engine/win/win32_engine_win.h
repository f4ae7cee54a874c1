#pragma once
// The engine adapter of the Windows program: Win32 top-level windows, the web
// view engine probed through its loader when the adapter starts. The WebView2
// web view itself is not part of this adapter yet (its SDK and runtime cannot be
// had where this is built and tested; ARCHITECTURE.md lists what it will
// implement): EngineAvailable() answers from the probe, web view creation then
// shows the missing-engine task dialog and fails, and start-up ends.

#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "support/result.h"

namespace orvane::engine::win {

// The text of every view operation of this adapter: none can be reached, since
// no view is ever created.
inline constexpr char kNoViewsText[] = "this engine adapter has no web views";

struct Win32EngineHooks {
  // Called on the main thread when the last window of the process is gone.
  std::function<void()> last_window_closed;
  // How the adapter learns whether an engine is installed (the loader probe);
  // tests give their own.
  std::function<Result<std::string>()> engine_version;
};

// Call on the main thread after the event loop exists; probes the engine once.
std::unique_ptr<EngineAdapter> CreateWin32Engine(Win32EngineHooks hooks);

}  // namespace orvane::engine::win
