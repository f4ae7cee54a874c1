#include "shell/open_scope.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace orvane::shell {
namespace {

// Searched anywhere in the address; `\w` and the other classes follow Unicode
// properties; `$` is the very end of the address (not before a final line
// feed); `.` matches anything but a line feed.
constexpr uint32_t kCompileOptions = PCRE2_UCP | PCRE2_DOLLAR_ENDONLY;

}  // namespace

std::string ValidationErrorText(std::string_view pattern) {
  return "Scoped command argument at position 0 was found, but failed regex validation " + std::string(pattern);
}

Result<OpenScope> OpenScope::FromSetting(const nlohmann::json& open) {
  if (open.is_null() || (open.is_boolean() && open.get<bool>())) {
    ORVANE_ASSIGN_OR_RETURN(regex::Pcre2Regex regex, regex::Pcre2Regex::Compile(kDefaultOpenPattern, kCompileOptions));
    OpenScope scope;
    scope.text_ = std::string(kDefaultOpenPattern);
    scope.regex_ = std::move(regex);
    return scope;
  }
  if (open.is_boolean()) return OpenScope();
  if (!open.is_string()) return Error("the `open` setting of the shell plugin must be a boolean or a text");
  std::string text = "^" + open.get<std::string>() + "$";
  auto regex = regex::Pcre2Regex::Compile(text, kCompileOptions);
  if (!regex) return Error("invalid regex " + text + ": " + regex.message());
  OpenScope scope;
  scope.text_ = std::move(text);
  scope.regex_ = std::move(regex).value();
  return scope;
}

Status OpenScope::Check(std::string_view path) const {
  if (!regex_) return Error(ValidationErrorText(kNothingPattern));
  if (!regex_->Matches(path)) return Error(ValidationErrorText(*text_));
  return Ok();
}

}  // namespace orvane::shell
