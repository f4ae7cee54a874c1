/*
 * Fills placeholders in script text from two separate tables, one of JSON text and one of raw
 * text. Values are turned into their final text when they are added, so rendering only looks names
 * up and splices. Rendering stops at the first faulty placeholder and then returns an error
 * instead of partial output; values that no placeholder uses are ignored.
 */
#include "support/script_template.h"

#include "support/json_text.h"

namespace orvane::script_template {
namespace {

constexpr std::string_view kTemplatePrefix = "__TEMPLATE_";
constexpr std::string_view kRawPrefix = "__RAW_";

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Walks objects and arrays itself, rather than calling dump() on the whole value, so that nested
// strings and keys also reach json_text::Quote.
std::string ScriptJson(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return json_text::Quote(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += json_text::Quote(key);
        out += ':';
        out += ScriptJson(member);
      }
      return out + "}";
    }
    case nlohmann::json::value_t::array: {
      std::string out = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i) out += ',';
        out += ScriptJson(value[i]);
      }
      return out + "]";
    }
    default:
      return value.dump();  // numbers, booleans, null: no text to escape
  }
}

TemplateValues& TemplateValues::Json(const std::string& name, const nlohmann::json& value) {
  // Adding a name again replaces its earlier text.
  json_[name] = ScriptJson(value);
  return *this;
}

TemplateValues& TemplateValues::Raw(const std::string& name, std::string text) {
  raw_[name] = std::move(text);
  return *this;
}

Result<std::string> RenderTemplate(std::string_view text, const TemplateValues& values) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = text.find("__", pos);
    if (next == std::string_view::npos) break;
    std::string_view rest = text.substr(next);
    std::string_view prefix = rest.substr(0, kTemplatePrefix.size()) == kTemplatePrefix ? kTemplatePrefix
                              : rest.substr(0, kRawPrefix.size()) == kRawPrefix         ? kRawPrefix
                                                                                        : std::string_view();
    if (prefix.empty()) {
      // Only the first underscore is passed over, since the second may begin a real placeholder:
      // in "___RAW_x__" the match starts at offset 1.
      out.append(text.substr(pos, next + 1 - pos));
      pos = next + 1;
      continue;
    }
    std::size_t name_start = next + prefix.size();
    std::size_t end = text.find("__", name_start);
    // With no closing "__" the name runs to the end of the text, and the check below refuses it.
    std::string name(
        text.substr(name_start, end == std::string_view::npos ? std::string_view::npos : end - name_start));
    bool well_formed = end != std::string_view::npos && !name.empty() && name.back() != '_';
    for (char c : name) well_formed = well_formed && IsNameChar(c);
    if (!well_formed) return Error("malformed script placeholder at offset " + std::to_string(next));
    // The prefix picks the table, so one name may hold different values in each.
    const auto& table = prefix == kTemplatePrefix ? values.json_ : values.raw_;
    auto it = table.find(name);
    if (it == table.end()) return Error("script placeholder " + std::string(prefix) + name + "__ has no value");
    out.append(text.substr(pos, next - pos));
    out += it->second;
    // In "x=__TEMPLATE_a__;" next is 2, the name starts at 13 and end is 14, so copying resumes at
    // 16, on the ";".
    pos = end + 2;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace orvane::script_template
