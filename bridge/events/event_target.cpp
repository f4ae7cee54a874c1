/*
 * Converts event targets to and from tagged JSON and decides whether a listener's target matches
 * an emit's. One name table serves both directions, and HasLabel settles for both whether a label
 * is required or written.
 */
#include "bridge/events/event_target.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json_fields.h"

namespace orvane::bridge {
namespace {

using Kind = EventTarget::Kind;

// The order here is also the order in which the unknown variant error receives the names. A kind
// left out could not be parsed, and KindName would write it as `Any`.
constexpr std::array<std::pair<std::string_view, Kind>, 6> kKinds = {{
    {"Any", Kind::kAny},
    {"AnyLabel", Kind::kAnyLabel},
    {"App", Kind::kApp},
    {"Window", Kind::kWindow},
    {"Webview", Kind::kWebview},
    {"WebviewWindow", Kind::kWebviewWindow},
}};

bool HasLabel(Kind kind) { return kind != Kind::kAny && kind != Kind::kApp; }

std::string_view KindName(Kind kind) {
  for (const auto& [name, k] : kKinds) {
    if (k == kind) return name;
  }
  return "Any";
}

}  // namespace

Result<EventTarget> ParseEventTarget(const nlohmann::json& value) {
  if (!value.is_object()) return json_fields::InvalidType(value, "internally tagged enum EventTarget");
  auto tag = value.find("kind");
  if (tag == value.end()) return json_fields::MissingField("kind");
  ORVANE_ASSIGN_OR_RETURN(std::string kind_name, json_fields::ReadString(*tag));
  std::optional<Kind> kind;
  for (const auto& [name, k] : kKinds) {
    if (name == kind_name) kind = k;
  }
  if (!kind) {
    std::vector<std::string_view> names;
    names.reserve(kKinds.size());
    for (const auto& entry : kKinds) names.push_back(entry.first);
    return json_fields::UnknownVariant(kind_name, names);
  }
  EventTarget target{*kind, {}};
  // For `Any` and `App` a `label` member is ignored and the field stays empty, so two parsed `App`
  // targets compare equal whatever else their JSON held.
  if (HasLabel(*kind)) {
    auto label = value.find("label");
    if (label == value.end()) return json_fields::MissingField("label");
    ORVANE_ASSIGN_OR_RETURN(target.label, json_fields::ReadString(*label));
  }
  return target;
}

nlohmann::json EventTargetJson(const EventTarget& target) {
  nlohmann::json out = {{"kind", std::string(KindName(target.kind))}};
  if (HasLabel(target.kind)) out["label"] = target.label;
  return out;
}

bool ListenerReceives(const EventTarget& listener, const std::optional<EventTarget>& emitted) {
  if (listener.kind == Kind::kAny) return true;
  if (!emitted || emitted->kind == Kind::kAny) return true;
  // An emit to AnyLabel `main` reaches a Window or Webview listener labelled `main`, but not
  // Window `side`, App, or a listener that was itself registered as AnyLabel `main`.
  if (emitted->kind == Kind::kAnyLabel) {
    bool labelled =
        listener.kind == Kind::kWindow || listener.kind == Kind::kWebview || listener.kind == Kind::kWebviewWindow;
    return labelled && listener.label == emitted->label;
  }
  // Kind and label must both match: an emit to Window `main` passes over a WebviewWindow listener
  // labelled `main`.
  return listener == *emitted;
}

}  // namespace orvane::bridge
