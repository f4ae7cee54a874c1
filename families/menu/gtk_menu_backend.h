#pragma once
// Menus on GTK 3. Windows are found through the engine by their labels, and a
// window's menu bar is handed to the engine, which shows it above the window's
// client area (engine/window_widgets_gtk.h). Create on the main thread once
// GTK is initialised; `windows` outlives every call of the backend.

#include <memory>

#include "families/menu/menu_backend.h"

namespace orvane::engine {
class WindowWidgets;  // engine/window_widgets_gtk.h
}  // namespace orvane::engine

namespace orvane::families::menu {

std::shared_ptr<MenuBackend> CreateGtkMenuBackend(engine::WindowWidgets& windows);

}  // namespace orvane::families::menu
