#include "bridge/events/event_scripts.h"

#include "bridge/event_scripts_js.h"
#include "support/script_template.h"

namespace orvane::bridge {

Result<std::string> ListenerRegistrationScript(std::string_view event, std::uint32_t event_id,
                                               const EventTarget& target, std::uint32_t handler) {
  script_template::TemplateValues values;
  values.Json("event", std::string(event))
      .Json("event_id", event_id)
      .Json("target", EventTargetJson(target))
      .Json("handler_id", handler);
  return script_template::RenderTemplate(std::string_view(embedded::kEventListenJs, embedded::kEventListenJs_size),
                                         values);
}

std::string EventDeliveryScript(std::string_view event, const nlohmann::json& payload,
                                const std::vector<std::uint32_t>& ids) {
  std::string script =
      "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: '";
  script += event;
  script += "', payload: ";
  script += script_template::ScriptJson(payload);
  script += "}, ";
  script += nlohmann::json(ids).dump();
  script += ") })()";
  return script;
}

std::string EventPluginScript() { return std::string(embedded::kEventPluginJs, embedded::kEventPluginJs_size); }

}  // namespace orvane::bridge
