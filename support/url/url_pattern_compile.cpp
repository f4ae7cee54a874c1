#include "support/url/url_pattern_compile.h"

// Must come before pcre2.h, which uses it to select the 8-bit API.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "support/url/js_regex.h"

namespace orvane::url::pattern {

Result<UrlPattern::CompiledComponent> CompileComponent(std::string_view input, const EncodingCallback& encode,
                                                       const Options& options) {
  ORVANE_ASSIGN_OR_RETURN(std::vector<Part> parts, ParsePatternString(input, options, encode));
  RegexAndNames generated = GenerateRegex(parts, options);
  ORVANE_ASSIGN_OR_RETURN(TranslatedRegex translated, TranslateJsRegex(generated.regex, options.ignore_case));
  uint32_t flags = PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF;
  if (options.ignore_case) flags |= PCRE2_CASELESS;
  Result<regex::Pcre2Regex> regex = regex::Pcre2Regex::Compile(translated.pattern, flags);
  if (!regex.ok()) return Error("invalid regular expression: " + regex.message());
  UrlPattern::CompiledComponent component;
  component.pattern = GeneratePatternString(parts, options);
  component.regex_source = std::move(generated.regex);
  component.regex = std::move(regex).value();
  component.names = std::move(generated.names);
  for (uint32_t i = 1; i <= translated.capture_count; ++i) {
    const std::optional<uint32_t> number = component.regex.GroupNumber("g" + std::to_string(i));
    if (!number) return Error("invalid regular expression: lost group " + std::to_string(i));
    component.group_numbers.push_back(*number);
  }
  for (const Part& part : parts) component.has_regexp_groups |= part.type == PartType::kRegexp;
  return component;
}

bool MatchesSpecialScheme(const UrlPattern::CompiledComponent& protocol) {
  for (const char* scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.regex.Matches(scheme)) return true;
  }
  return false;
}

}  // namespace orvane::url::pattern
