/*
 * Translates an engine window event into the event name and JSON payload that pages receive.
 * PageEventFor picks the name by event kind and takes the payload from small helpers that read the
 * size, position or path fields. No state is kept between calls. WindowHost::OnWindowEvent emits
 * the result to the window's label.
 */
#include "host/builtin_events.h"

#include "bridge/events/event_system.h"
#include "platform/page_path.h"

namespace orvane::host {
namespace {

namespace names = bridge::builtin_event;
using Kind = engine::WindowEvent::Kind;

nlohmann::json Size(const engine::WindowEvent& e) { return {{"width", e.width}, {"height", e.height}}; }
nlohmann::json Position(const engine::WindowEvent& e) { return {{"x", e.x}, {"y", e.y}}; }

// Starts from an explicit array because a default json value is null: with no convertible path,
// pages get [] and can still loop over it. The order of the drag is kept.
nlohmann::json PagePaths(const engine::WindowEvent& e) {
  nlohmann::json paths = nlohmann::json::array();
  for (const std::string& native : e.paths) {
    if (Result<std::string> page = platform::PagePath(native); page.ok()) paths.push_back(*page);
  }
  return paths;
}

}  // namespace

std::optional<PageEvent> PageEventFor(const engine::WindowEvent& e) {
  switch (e.kind) {
    case Kind::kResized:
      return PageEvent{names::kResized, Size(e)};
    case Kind::kMoved:
      return PageEvent{names::kMoved, Position(e)};
    case Kind::kCloseRequested:
      return PageEvent{names::kCloseRequested, nullptr};
    case Kind::kDestroyed:
      return PageEvent{names::kDestroyed, nullptr};
    case Kind::kFocused:
      return PageEvent{names::kFocus, nullptr};
    case Kind::kBlurred:
      return PageEvent{names::kBlur, nullptr};
    case Kind::kScaleChanged:
      return PageEvent{names::kScaleChanged, {{"scaleFactor", e.scale_factor}, {"size", Size(e)}}};
    case Kind::kThemeChanged:
      // Any theme other than kDark is reported as "light".
      return PageEvent{names::kThemeChanged, e.theme == config::Theme::kDark ? "dark" : "light"};
    case Kind::kDragEnter:
      return PageEvent{names::kDragEnter, {{"paths", PagePaths(e)}, {"position", Position(e)}}};
    case Kind::kDragOver:
      // The double braces matter: one pair in single braces would become the array ["position",
      // {...}] instead of an object.
      return PageEvent{names::kDragOver, {{"position", Position(e)}}};
    case Kind::kDragDrop:
      return PageEvent{names::kDragDrop, {{"paths", PagePaths(e)}, {"position", Position(e)}}};
    case Kind::kDragLeave:
      return PageEvent{names::kDragLeave, nullptr};
    case Kind::kViewDestroyed:
      return std::nullopt;
  }
  // Reached only for a kind without a case above; leaving out a default label lets the compiler
  // warn about one.
  return std::nullopt;
}

}  // namespace orvane::host
