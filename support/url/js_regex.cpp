#include "support/url/js_regex.h"

#include <map>

#include "support/url/js_regex_internal.h"
#include "support/utf8.h"

namespace orvane::url {
namespace regex_detail {

Status Translator::Run() {
  ORVANE_ASSIGN_OR_RETURN(bool nullable, Disjunction());
  (void)nullable;
  if (pos_ < src_.size()) return Fail(src_[pos_] == ')' ? "unmatched )" : "unexpected character");
  if (max_backref_ > groups_) return Fail("backreference to a missing group");
  for (const auto& name : referenced_names_) {
    if (names_.find(name) == names_.end()) return Fail("reference to an unknown group name");
  }
  return Ok();
}

}  // namespace regex_detail

Result<TranslatedRegex> TranslateJsRegex(std::string_view source, bool ignore_case) {
  std::u32string code_points;
  const std::string text = utf8::IsValid(source) ? std::string(source) : utf8::Repair(source);
  for (size_t pos = 0; pos < text.size();) code_points.push_back(utf8::Next(text, pos));

  // A first pass learns the numbers of named groups, which a "\k<name>" may
  // reference before the group appears; the second pass writes the pattern.
  regex_detail::Translator names_pass(code_points, ignore_case, nullptr);
  ORVANE_RETURN_IF_ERROR(names_pass.Run());
  const std::map<std::u32string, uint32_t> names = names_pass.names();
  regex_detail::Translator translator(code_points, ignore_case, &names);
  ORVANE_RETURN_IF_ERROR(translator.Run());
  return TranslatedRegex{std::move(translator.out()), translator.groups()};
}

}  // namespace orvane::url
