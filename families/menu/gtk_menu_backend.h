#pragma once
// Menus on GTK 3. A window is found among the top-level GtkWindows by the label
// the engine stores on it under kGtkWindowLabelKey; the window's child is the
// vertical GtkBox that holds its web view, and a menu bar goes first in it.
// Create on the main thread once GTK is initialised.

#include <memory>

#include "engine/window_label_key.h"
#include "families/menu/menu_backend.h"

namespace orvane::families::menu {

std::shared_ptr<MenuBackend> CreateGtkMenuBackend();

}  // namespace orvane::families::menu
