#pragma once
// Which addresses the `open` command may hand to the system: a pattern read
// once from the `open` setting of the `shell` plugin and shared read-only by
// every call.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/pcre2_regex.h"
#include "support/result.h"

namespace orvane::shell {

// Accepts mailto:, tel:, http:// and https:// addresses whose next character is
// a word character and that go on for at least one more character.
inline constexpr std::string_view kDefaultOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Stands for "nothing may be opened" in the refusal text; it can never match.
inline constexpr std::string_view kNothingPattern = "bridge^";

class OpenScope {
 public:
  // From the `open` setting: absent (null) or true gives the default pattern,
  // false refuses everything, a text V gives the pattern "^V$". A pattern that
  // does not compile fails with "invalid regex <pattern>: <compiler's text>";
  // any other value fails with a text naming the setting.
  static Result<OpenScope> FromSetting(const nlohmann::json& open);

  // Succeeds when `path` may be opened; otherwise the validation text naming
  // the pattern (for a scope that refuses everything, "bridge^").
  Status Check(std::string_view path) const;

  // The pattern's text, or nullopt when everything is refused.
  const std::optional<std::string>& pattern_text() const { return text_; }

 private:
  std::optional<std::string> text_;
  std::optional<regex::Pcre2Regex> regex_;
};

// The text of a refusal by the pattern `pattern`.
std::string ValidationErrorText(std::string_view pattern);

}  // namespace orvane::shell
