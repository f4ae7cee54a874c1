#pragma once
// This program's own choices on top of the run sequence: its plugins, its setup
// hook, its command families, and what it adds to every web view.

#include "app/run.h"
#include "bridge/authorization/authorization_seam.h"
#include "bridge/dispatcher.h"

#include <array>
#include <functional>
#include <string_view>

namespace orvane::engine {
class SchemeServing;
}
namespace orvane::host {
class WindowHost;
}
namespace orvane::families::menu {
class MenuBackend;
}

namespace orvane::program {

// The run sequence's pieces that do not depend on the desktop libraries (GTK, WebKitGTK).
app::Program ThisProgram();

// The built-in command families, in the order pages see them: after the
// application's plugins and before the channel-data family. There is no tray family.
inline constexpr std::array<std::string_view, 8> kBuiltinFamilyOrder = {"path", "event",     "window", "webview",
                                                                        "app",  "resources", "image",  "menu"};

// How a build of the program dispatches commands. The program itself uses the
// defaults; tools and test builds built on it may add bare commands of their
// own or replace the dispatcher altogether.
struct BridgeOptions {
  // Answers the application's own (bare) command names; this program has none.
  bridge::CommandHandler app_commands;
  // Makes the dispatcher in place of the program's (permission table and routes).
  std::function<Result<bridge::Dispatcher>(app::Application& app)> make_dispatcher;
};

// Registers every command module (plugins, families with menu bars and pop-ups
// going through `menus`, the channel-data family) and adds the page bridge to the window host: the `ipc` scheme,
// the page-message handler and the bootstrap scripts of every web view. The
// origins `schemes` serves the custom schemes under tell the app's own pages
// apart and go into the scripts. Fails when the scripts cannot be rendered.
Status ConfigureWindowHost(app::Application& app, host::WindowHost& windows, const engine::SchemeServing& schemes,
                           std::shared_ptr<families::menu::MenuBackend> menus, BridgeOptions options = {});

}  // namespace orvane::program
