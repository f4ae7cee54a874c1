#pragma once
// The web view engine adapter: the window and web view operations the host
// needs, in three parts a user can ask for alone — making windows and views
// (web_view_creation.h), serving custom schemes (scheme_serving.h), and
// controlling windows and views once they exist (window_control.h). The
// WebKitGTK implementation is engine/webkit/ (engine/webkit/engine_adapter.h); tests
// use a recording fake. Every method is called on the main thread.

#include "engine/scheme_serving.h"
#include "engine/web_view_creation.h"
#include "engine/window_control.h"

namespace orvane::engine {

class EngineAdapter : public WebViewCreation, public SchemeServing, public WindowControl {};

}  // namespace orvane::engine
