// libFuzzer target for the event and channel arguments pages send: event
// names, event targets, and the channel argument form (`__CHANNEL__:<id>`),
// read on their own and as command arguments. The first input byte picks the
// entry point:
//   '0' event name (text)   '1' event target (JSON)   '2' channel value (JSON)
//   '3' command arguments (JSON) with a channel argument `onEvent`
//   '4' event command script (listen, unlisten, emit, emit_to; see family_script.h)
//
// Besides crashes, it checks the promises between the readers: the name check
// and its host form agree; a target reads back from its JSON form as itself
// and an emit to it reaches a listener of the same target (but for AnyLabel); a channel value that reads names
// the same id when written in its plain form.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/events/event_family.h"
#include "bridge/events/event_name.h"
#include "bridge/events/event_system.h"
#include "bridge/events/event_target.h"
#include "bridge/invoke.h"
#include "bridge/transport/channel.h"
#include "bridge/transport/channel_data.h"
#include "bridge/webview_relay.h"
#include "fuzz/family_script.h"
#include "support/json_nesting.h"

namespace {

using namespace orvane;

class Webviews : public bridge::WebviewDirectory {
 public:
  std::optional<bridge::WebviewInfo> FindWebview(std::string_view label) const override {
    if (label != "main") return std::nullopt;
    return bridge::WebviewInfo{"main", "main"};
  }
  bool EvaluateScript(const std::string& label, std::string) override { return label == "main"; }
};

std::optional<nlohmann::json> Json(std::string_view text) {
  if (!json_text::NestingWithin(text)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

void Name(std::string_view text) {
  if (bridge::IsValidEventName(text) != bridge::CheckEventName(text).ok()) std::abort();
}

void Target(const nlohmann::json& value) {
  Result<bridge::EventTarget> target = bridge::ParseEventTarget(value);
  if (!target.ok()) return;
  Result<bridge::EventTarget> again = bridge::ParseEventTarget(bridge::EventTargetJson(*target));
  if (!again.ok() || !(*again == *target)) std::abort();
  // An emit reaches listeners of its own target, except for AnyLabel, which
  // only reaches listeners of a window or web view kind with that label.
  if ((target->kind != bridge::EventTarget::Kind::kAnyLabel) != bridge::ListenerReceives(*target, *target)) {
    std::abort();
  }
  (void)bridge::ListenerReceives(bridge::EventTarget::Window("main"), *target);
  (void)bridge::ListenerReceives(*target, std::nullopt);
}

void ChannelValue(const nlohmann::json& value) {
  Result<std::uint32_t> id = bridge::ParseChannelValue(value);
  if (!id.ok()) return;
  Result<std::uint32_t> plain = bridge::ParseChannelValue(bridge::kChannelPrefix + std::to_string(*id));
  if (!plain.ok() || *plain != *id) std::abort();
}

void Argument(const nlohmann::json& value) {
  Webviews webviews;
  auto relay = std::make_shared<bridge::WebviewRelay>();
  relay->Attach(&webviews);
  const bridge::ChannelRoute route{relay, std::make_shared<bridge::ChannelDataQueue>()};
  {
    bridge::Invoke invoke;
    invoke.command = "listen";
    invoke.cmd = "plugin:event|listen";
    invoke.body = value;
    invoke.webview = bridge::WebviewInfo{"main", "main"};
    Result<bridge::Channel> channel = bridge::ChannelArgument(invoke, "onEvent", route);
    if (channel.ok()) (void)channel->Send(value);
  }
  relay->Attach(nullptr);
}

void EventScript(std::string_view script) {
  auto webviews = std::make_shared<Webviews>();
  const bridge::CommandModule family = bridge::EventFamily(std::make_shared<bridge::EventSystem>(webviews));
  fuzzing::RunFamilyScript(family, script);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const unsigned entry = static_cast<std::uint8_t>(data[0] - '0') % 5;
  if (entry == 0) {
    Name(text);
    return 0;
  }
  if (entry == 4) {
    EventScript(text);
    return 0;
  }
  std::optional<nlohmann::json> value = Json(text);
  if (!value) return 0;
  switch (entry) {
    case 1:
      Target(*value);
      break;
    case 2:
      ChannelValue(*value);
      break;
    case 3:
      Argument(*value);
      break;
  }
  return 0;
}
