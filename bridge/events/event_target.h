#pragma once
// Event targets and the rule that decides which listeners an emit reaches.
//
// A target is a JSON object tagged by `kind`: `Any`, `AnyLabel`, `App`,
// `Window`, `Webview` or `WebviewWindow`; every kind but `Any` and `App` also
// has `label` (a window or web view label). Members other than these are
// ignored.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace orvane::bridge {

struct EventTarget {
  enum class Kind { kAny, kAnyLabel, kApp, kWindow, kWebview, kWebviewWindow };

  Kind kind = Kind::kAny;
  std::string label;  // empty for kAny and kApp

  static EventTarget Any() { return {Kind::kAny, {}}; }
  static EventTarget App() { return {Kind::kApp, {}}; }
  static EventTarget AnyLabel(std::string label) { return {Kind::kAnyLabel, std::move(label)}; }
  static EventTarget Window(std::string label) { return {Kind::kWindow, std::move(label)}; }
  static EventTarget Webview(std::string label) { return {Kind::kWebview, std::move(label)}; }
  static EventTarget WebviewWindow(std::string label) { return {Kind::kWebviewWindow, std::move(label)}; }

  bool operator==(const EventTarget&) const = default;
};

// Reads a target from its JSON form. Failures carry the JSON reader's texts:
// "missing field `kind`", "unknown variant `X`, expected one of `Any`, ...",
// "missing field `label`", "invalid type: ..., expected a string", and for a
// value that is not an object "invalid type: ..., expected internally tagged
// enum EventTarget".
Result<EventTarget> ParseEventTarget(const nlohmann::json& value);

// The JSON form: {"kind": ...} or {"kind": ..., "label": ...}.
nlohmann::json EventTargetJson(const EventTarget& target);

// Whether a listener registered with `listener` receives an emit to
// `emitted` (nullopt: an emit to all):
//   - a listener of kind Any always does;
//   - an emit to all, or to kind Any, reaches every listener;
//   - an emit to kind AnyLabel with label L reaches listeners of kind Window,
//     Webview or WebviewWindow with label L;
//   - an emit to any other target reaches listeners with an equal target.
bool ListenerReceives(const EventTarget& listener, const std::optional<EventTarget>& emitted);

}  // namespace orvane::bridge
