#pragma once
// The translator behind TranslateJsRegex (support/url/js_regex.h), shared by
// the files that implement it; nothing outside support/url/js_regex*.cpp
// includes this header.
//
//   js_regex.cpp         the entry point and the checks after the parse
//   js_regex_parser.cpp  pattern syntax: alternatives, terms, quantifiers,
//                        groups, escapes
//   js_regex_class.cpp   character classification, character classes and
//                        property escapes as ICU sets, and how sets and
//                        literals are written in PCRE2 syntax
//
// The translator reads the source once from left to right and appends the
// PCRE2 pattern to out() as it goes; every failure is an Error whose text
// begins with "invalid regular expression: ".

#include <unicode/uniset.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace orvane::url::regex_detail {

// What Peek() returns past the end of the source.
inline constexpr char32_t kEnd = 0xFFFFFFFF;

// Character classification of the JavaScript grammar.
bool IsDecimal(char32_t c);
bool IsHex(char32_t c);
int HexValue(char32_t c);  // c must satisfy IsHex
bool IsSyntaxCharacter(char32_t c);
bool IsClassSetSyntaxCharacter(char32_t c);
bool IsClassSetReservedPunctuator(char32_t c);
bool IsClassSetReservedDoublePunctuatorChar(char32_t c);

// A class operand: a set of code points and, under the `v` flag, strings.
struct ClassValue {
  icu::UnicodeSet chars;
  std::set<std::u32string> strings;  // of length != 1
};

class Translator {
 public:
  // `names` maps group names to JavaScript group numbers, as learnt by an
  // earlier pass over the same source; null on that first pass.
  Translator(std::u32string source, bool ignore_case, const std::map<std::u32string, uint32_t>* names)
      : src_(std::move(source)), ignore_case_(ignore_case), known_names_(names) {}

  // Parses the whole source, then checks what only the end can tell:
  // leftover input, backreferences and names of groups that never appeared.
  Status Run();

  std::string& out() { return out_; }
  uint32_t groups() const { return groups_; }
  const std::map<std::u32string, uint32_t>& names() const { return names_; }

 private:
  char32_t Peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : kEnd; }
  bool Eat(char32_t c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  bool LookingAt(std::u32string_view text) const { return std::u32string_view(src_).substr(pos_, text.size()) == text; }
  static Error Fail(const std::string& why) { return Error("invalid regular expression: " + why); }

  // Pattern syntax (js_regex_parser.cpp).

  // Each of these returns whether what it parsed can match the empty string.
  Result<bool> Disjunction();
  Result<bool> Alternative();
  Result<bool> Term();

  bool AtQuantifier() const {
    const char32_t c = Peek();
    return c == '*' || c == '+' || c == '?' || c == '{';
  }

  struct QuantifierInfo {
    std::string text;
    uint64_t min = 0;
  };
  Result<QuantifierInfo> Quantifier();
  Result<uint64_t> Decimal();

  struct GroupInfo {
    bool quantifiable = true;
    bool nullable = false;
  };
  // Capture groups are written as named groups "g<number>" so that the
  // guards' own groups never shift the JavaScript numbering.
  Result<GroupInfo> Group();
  // "(?ims-ims:" modifiers; `s` changes what `.` means inside the group.
  Status Modifiers();
  Result<std::u32string> GroupName();

  // After "\" outside a class; returns whether it can match the empty string.
  Result<bool> AtomEscape();
  // The code point of a CharacterEscape after "\"; in a class, also "\b"
  // (backspace) and the `v` flag's reserved punctuators.
  Result<char32_t> CharacterEscape(bool in_class);
  // After "\u": "XXXX" (joining a surrogate pair written as two escapes) or "{X...}".
  Result<char32_t> UnicodeEscapeBody();

  // Character classes and sets (js_regex_class.cpp).

  // \d \D \s \S \w \W \p{..} \P{..}; nullopt when the escape is something else.
  Result<std::optional<icu::UnicodeSet>> ClassEscape();
  // "{Name}" or "{Name=Value}" after \p or \P.
  Result<icu::UnicodeSet> Property();
  // After "[": the `v` flag's ClassContents up to and including "]".
  Result<ClassValue> ClassContents();
  // One ClassSetOperand, or in a union a ClassSetRange.
  Result<ClassValue> ClassOperandOrRange(bool allow_range);
  Result<char32_t> ClassSetCharacter();
  // After "\q": "{a|bc|...}".
  Result<ClassValue> ClassStrings();
  // With the `i` flag every operand is closed over case first, so that
  // complements and set operations agree with JavaScript's; PCRE2's caseless
  // matching then adds nothing.
  void CloseOverCase(icu::UnicodeSet& set) const;

  // Writing PCRE2 syntax (js_regex_class.cpp).
  void EmitClassValue(const ClassValue& value);
  void EmitSet(icu::UnicodeSet set);
  void AppendClassChar(char32_t cp);
  void AppendHexEscape(char32_t cp);
  void EmitLiteral(char32_t cp);

  std::u32string src_;
  size_t pos_ = 0;
  bool ignore_case_;
  bool dot_all_ = false;
  const std::map<std::u32string, uint32_t>* known_names_;
  std::string out_;
  uint32_t groups_ = 0;
  uint32_t guards_ = 0;
  uint64_t max_backref_ = 0;
  std::map<std::u32string, uint32_t> names_;
  std::vector<std::u32string> referenced_names_;
};

}  // namespace orvane::url::regex_detail
