#pragma once
// Filling the placeholders of an injected script:
//   __TEMPLATE_<name>__  becomes the JSON form of a value (strings through json_text::Quote),
//   __RAW_<name>__       becomes another text, unchanged.
// Names are letters, digits and single underscores. The text is scanned once,
// so a value that itself looks like a placeholder is never expanded.

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace orvane::script_template {

class TemplateValues {
 public:
  // The JSON form of `value`: every string (keys too) goes through json_text::Quote.
  TemplateValues& Json(const std::string& name, const nlohmann::json& value);
  TemplateValues& Raw(const std::string& name, std::string text);

 private:
  friend Result<std::string> RenderTemplate(std::string_view, const TemplateValues&);
  std::map<std::string, std::string> json_;
  std::map<std::string, std::string> raw_;
};

// The script with every placeholder replaced. A placeholder without a value,
// or a malformed one, is an error.
Result<std::string> RenderTemplate(std::string_view text, const TemplateValues& values);

// `value` as JSON text safe to paste into a script: strings and keys through json_text::Quote.
std::string ScriptJson(const nlohmann::json& value);

}  // namespace orvane::script_template
