#pragma once
// The WebView2 engine loader, looked up at run time: the program starts (and
// says so in a dialog) on a machine where neither the loader nor the engine is
// installed, instead of failing to load.

#include <string>

#include "support/result.h"

namespace orvane::engine::win {

// The loader's file name, searched beside the program and then on the system's
// library path.
inline constexpr wchar_t kLoaderLibrary[] = L"WebView2Loader.dll";

// Asks the loader for the version of an available engine
// (GetAvailableCoreWebView2BrowserVersionString with no browser folder, so the
// loader applies its own discovery and the WEBVIEW2_* variables). Fails when
// the loader cannot be loaded, lacks the function, or finds no engine; the text
// says which.
Result<std::string> AvailableEngineVersion();

}  // namespace orvane::engine::win
