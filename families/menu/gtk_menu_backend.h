#pragma once
// Menus on GTK 3. Windows are found through the engine by their labels, and a
// window's menu bar is handed to the engine, which shows it above the window's
// client area (engine/webkit/window_widgets_gtk.h). Create on the main thread
// once GTK is initialised; `windows` outlives every call of the backend.

#include <memory>

#include "families/menu/menu_backend.h"

namespace orvane::engine::webkit {
class WindowWidgets;  // engine/webkit/window_widgets_gtk.h
}  // namespace orvane::engine::webkit

namespace orvane::families::menu {

std::shared_ptr<MenuBackend> CreateGtkMenuBackend(engine::webkit::WindowWidgets& windows);

}  // namespace orvane::families::menu
