#pragma once
// The page events that window and web view events raise, with their payloads:
//   resize          {width, height}        physical inner size
//   move            {x, y}                 physical position
//   close-requested null
//   destroyed       null
//   focus, blur     null
//   scale-change    {scaleFactor, size: {width, height}}
//   theme-changed   "light" or "dark"
//   drag-enter      {paths, position: {x, y}}
//   drag-over       {position: {x, y}}
//   drag-drop       {paths, position: {x, y}}
//   drag-leave      null
// Dragged paths reach pages in page form (platform/page_path.h); a path that
// has none is left out.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/window_control.h"

namespace orvane::host {

struct PageEvent {
  std::string name;
  nlohmann::json payload;
};

// The page event for `event`; nullopt for an event that raises none (a web
// view destroyed without its window).
std::optional<PageEvent> PageEventFor(const engine::WindowEvent& event);

}  // namespace orvane::host
