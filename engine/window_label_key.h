#pragma once
// The GObject data key under which the engine stores a window's label on its
// GtkWindow (a string owned by the window). Desktop code outside the engine,
// such as the GTK menu backend, finds a window by it.

namespace orvane::engine {

inline constexpr char kGtkWindowLabelKey[] = "orvane-window-label";

}  // namespace orvane::engine
