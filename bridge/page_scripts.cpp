/*
 * Renders the page scripts in two stages. Create fills in what does not depend on a web view and
 * keeps the results; For adds the labels and scheme origin of one target and returns the list in
 * injection order. Both stop at the first template that fails to render and return its error. For
 * is const and reuses the stored texts, so one PageScripts can serve many web views.
 */
#include "bridge/page_scripts.h"

#include "bridge/page_scripts_js.h"
#include "support/script_template.h"

namespace orvane::bridge {
namespace {

std::string_view Embedded(const char* text, std::size_t size) { return std::string_view(text, size); }

// Pastes the name twice: kMarkerJs reads embedded::kMarkerJs together with
// embedded::kMarkerJs_size.
#define ORVANE_EMBEDDED(name) Embedded(embedded::name, embedded::name##_size)

}  // namespace

Result<PageScripts> PageScripts::Create(PageScriptSettings settings) {
  PageScripts scripts;
  ORVANE_ASSIGN_OR_RETURN(scripts.marker_, script_template::RenderTemplate(ORVANE_EMBEDDED(kMarkerJs), {}));
  script_template::TemplateValues sender_values;
  sender_values.Json("invoke_key", settings.invoke_key)
      .Raw("process_ipc_message", std::string(ORVANE_EMBEDDED(kProcessIpcMessageJs)));
  ORVANE_ASSIGN_OR_RETURN(scripts.sender_, script_template::RenderTemplate(ORVANE_EMBEDDED(kSenderJs), sender_values));

  script_template::TemplateValues pattern_values;
  pattern_values.Json("pattern", nlohmann::json{{"pattern", "brownfield"}});
  ORVANE_ASSIGN_OR_RETURN(scripts.pattern_,
                          script_template::RenderTemplate(ORVANE_EMBEDDED(kPatternJs), pattern_values));
  ORVANE_ASSIGN_OR_RETURN(scripts.pattern_dispatch_,
                          script_template::RenderTemplate(ORVANE_EMBEDDED(kPatternDispatchJs), {}));
  ORVANE_ASSIGN_OR_RETURN(scripts.event_delivery_,
                          script_template::RenderTemplate(ORVANE_EMBEDDED(kEventDeliveryJs), {}));
  // Moved only now, because the sender above reads invoke_key from it. For needs the freeze flag
  // and the script lists later.
  scripts.settings_ = std::move(settings);
  return scripts;
}

Result<std::vector<engine::InitScript>> PageScripts::For(const ScriptTarget& target) const {
  std::vector<engine::InitScript> out;
  // The `true` fills the field that the plugin loop below sets from main_frame_only.
  auto add = [&out](std::string text) { out.push_back(engine::InitScript{std::move(text), true}); };

  add(marker_);
  add(sender_);

  script_template::TemplateValues metadata_values;
  metadata_values.Json("window_label", target.window_label).Json("webview_label", target.webview_label);
  ORVANE_ASSIGN_OR_RETURN(std::string metadata,
                          script_template::RenderTemplate(ORVANE_EMBEDDED(kMetadataJs), metadata_values));
  add(std::move(metadata));

  script_template::TemplateValues core_values;
  core_values.Json("scheme_origin", target.scheme_origin);
  ORVANE_ASSIGN_OR_RETURN(std::string core, script_template::RenderTemplate(ORVANE_EMBEDDED(kCoreJs), core_values));
  // Takes its pieces already rendered, so core has to be rendered first.
  script_template::TemplateValues bootstrap_values;
  bootstrap_values.Raw("freeze_prototype", settings_.freeze_prototype ? "Object.freeze(Object.prototype);" : "")
      .Raw("pattern", pattern_)
      .Raw("pattern_dispatch", pattern_dispatch_)
      .Raw("core", std::move(core))
      .Raw("event_delivery", event_delivery_);
  ORVANE_ASSIGN_OR_RETURN(std::string bootstrap,
                          script_template::RenderTemplate(ORVANE_EMBEDDED(kBootstrapJs), bootstrap_values));
  add(std::move(bootstrap));

  for (const bridge::ModuleScript& plugin : settings_.plugin_scripts) {
    // The newline before the closing brace matters: a plugin text that ends in a `//` comment
    // would otherwise comment out the end of its wrapper.
    out.push_back(engine::InitScript{"(function () { " + plugin.text + "\n})();", plugin.main_frame_only});
  }
  for (const std::string& api : settings_.global_api_scripts) add(api);
  return out;
}

}  // namespace orvane::bridge
