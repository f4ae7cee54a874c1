// Character classes of the translation: the classification of characters
// in the JavaScript grammar, class contents with the `v` flag's set
// operations, class and property escapes as ICU sets, case closure for the
// `i` flag, and the PCRE2 text of sets and literals.

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

#include "support/url/js_regex_internal.h"

namespace orvane::url::regex_detail {

// Character classification.

bool IsDecimal(char32_t c) { return c >= '0' && c <= '9'; }
bool IsHex(char32_t c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char32_t c) {
  if (IsDecimal(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return static_cast<int>(c - 'A' + 10);
}
bool IsSyntaxCharacter(char32_t c) {
  switch (c) {
    case '^':
    case '$':
    case '\\':
    case '.':
    case '*':
    case '+':
    case '?':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '|':
      return true;
    default:
      return false;
  }
}
// ClassSetCharacter refuses these unless escaped. As "-" is among them, "[a-]" fails: the hyphen
// starts a range and "]" cannot end it.
bool IsClassSetSyntaxCharacter(char32_t c) {
  switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '-':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}
// Lacks "$", "*", "+", ".", "?" and "^" from the doubled list below, which IsSyntaxCharacter
// already covers, and has "-", which that list leaves out.
bool IsClassSetReservedPunctuator(char32_t c) {
  switch (c) {
    case '&':
    case '-':
    case '!':
    case '#':
    case '%':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '@':
    case '`':
    case '~':
      return true;
    default:
      return false;
  }
}
// One of these alone is an ordinary class member; two of the same in a row are refused as a
// literal, so "[!]" is accepted and "[!!]" is not.
bool IsClassSetReservedDoublePunctuatorChar(char32_t c) {
  switch (c) {
    case '&':
    case '!':
    case '#':
    case '$':
    case '%':
    case '*':
    case '+':
    case ',':
    case '.':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '^':
    case '`':
    case '~':
      return true;
    default:
      return false;
  }
}

// Class escapes, properties and class contents as ICU sets.

Result<std::optional<icu::UnicodeSet>> Translator::ClassEscape() {
  // Starts at the letter after the backslash. A recognised escape is consumed whole; for any other
  // letter the result is nullopt and `pos_` stays put, so the caller can read it as a character
  // escape.
  const char32_t c = Peek();
  icu::UnicodeSet set;
  bool negate = false;
  switch (c) {
    case 'D':
      negate = true;
      [[fallthrough]];
    case 'd':
      set.add('0', '9');
      break;
    case 'W':
      negate = true;
      [[fallthrough]];
    case 'w':
      set.add('a', 'z');
      set.add('A', 'Z');
      set.add('0', '9');
      set.add('_');
      break;
    case 'S':
      negate = true;
      [[fallthrough]];
    case 's':
      // This differs from Unicode's White_Space property: U+FEFF is included and U+0085 is not.
      set.add(0x09, 0x0D);
      set.add(0x20);
      set.add(0xA0);
      set.add(0x1680);
      set.add(0x2000, 0x200A);
      set.add(0x2028, 0x2029);
      set.add(0x202F);
      set.add(0x205F);
      set.add(0x3000);
      set.add(0xFEFF);
      break;
    case 'P':
      negate = true;
      [[fallthrough]];
    case 'p': {
      // Property expects to start at "{" and moves past "}", so this case returns early and skips
      // the shared `++pos_` below.
      ++pos_;
      ORVANE_ASSIGN_OR_RETURN(set, Property());
      CloseOverCase(set);
      if (negate) set.complement();
      return std::optional<icu::UnicodeSet>(std::move(set));
    }
    default:
      return std::optional<icu::UnicodeSet>();
  }
  ++pos_;
  // Closing must come before complementing. With `i`, \w gains U+017F and U+212A through "s" and
  // "k", so \W excludes them; in the other order, U+212A in \W would pull "k" back in.
  CloseOverCase(set);
  if (negate) set.complement();
  return std::optional<icu::UnicodeSet>(std::move(set));
}

Result<icu::UnicodeSet> Translator::Property() {
  if (!Eat('{')) return Fail("invalid property name");
  std::string text;
  while (Peek() != '}') {
    const char32_t c = Peek();
    if (c == kEnd) return Fail("invalid property name");
    // Only these characters get into the text spliced into the ICU pattern below, so the name
    // cannot close the braces or add set syntax. It also makes the narrowing to char exact.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDecimal(c) || c == '_' || c == '=')) {
      return Fail("invalid property name");
    }
    text += static_cast<char>(c);
    ++pos_;
  }
  ++pos_;
  if (text.empty() || text.front() == '=' || text.back() == '=') return Fail("invalid property name");
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set(icu::UnicodeString::fromUTF8("\\p{" + text + "}"), status);
  if (U_FAILURE(status)) return Fail("invalid property name");
  // Callers treat the result as a set of single code points, so multi-character strings are
  // dropped.
  set.removeAllStrings();
  return set;
}

// Whatever follows the first operand fixes the form of the class: a chain of "&&", a chain of
// "--", or a plain union. Chains are evaluated from left to right, and nested classes recurse
// through ClassOperandOrRange, as in "[[a-z]&&[^aeiou]]".
Result<ClassValue> Translator::ClassContents() {
  const bool negated = Eat('^');
  ClassValue result;
  // "[]" is the empty set and matches nothing; "[^]" is the full range.
  if (Eat(']')) {
    if (negated) result.chars.add(0, 0x10FFFF);
    return result;
  }
  ORVANE_ASSIGN_OR_RETURN(ClassValue first, ClassOperandOrRange(/*allow_range=*/true));
  if (LookingAt(U"&&") || LookingAt(U"--")) {
    const bool intersect = LookingAt(U"&&");
    result = std::move(first);
    // The loop continues only on the operator it began with. In "[a&&b--c]" it stops at "--", and
    // the missing "]" is then reported as an error.
    while (LookingAt(intersect ? U"&&" : U"--")) {
      pos_ += 2;
      if (intersect && Peek() == '&') return Fail("invalid set operation");
      ORVANE_ASSIGN_OR_RETURN(ClassValue operand, ClassOperandOrRange(/*allow_range=*/false));
      if (intersect) {
        // Code points and strings are combined separately. That works because ClassStrings files
        // one-character strings under `chars`, so the same text is never held in both forms.
        result.chars.retainAll(operand.chars);
        std::set<std::u32string> kept;
        for (const auto& s : result.strings) {
          if (operand.strings.count(s)) kept.insert(s);
        }
        result.strings = std::move(kept);
      } else {
        result.chars.removeAll(operand.chars);
        for (const auto& s : operand.strings) result.strings.erase(s);
      }
    }
    if (!Eat(']')) return Fail("invalid set operation in character class");
  } else {
    result = std::move(first);
    while (!Eat(']')) {
      if (Peek() == kEnd) return Fail("unterminated character class");
      // An operator may follow only the first operand, so "[ab&&c]" is refused.
      if (LookingAt(U"&&") || LookingAt(U"--")) return Fail("invalid set operation in character class");
      ORVANE_ASSIGN_OR_RETURN(ClassValue operand, ClassOperandOrRange(/*allow_range=*/true));
      result.chars.addAll(operand.chars);
      result.strings.insert(operand.strings.begin(), operand.strings.end());
    }
  }
  if (negated) {
    // Only code points have a complement; strings cannot be expressed in the negated set.
    if (!result.strings.empty()) return Fail("negated character class may contain strings");
    result.chars.complement();
  }
  return result;
}

Result<ClassValue> Translator::ClassOperandOrRange(bool allow_range) {
  ClassValue value;
  const char32_t c = Peek();
  if (c == kEnd) return Fail("unterminated character class");
  if (c == '[') {
    ++pos_;
    ORVANE_ASSIGN_OR_RETURN(value, ClassContents());
    CloseOverCase(value.chars);
    return value;
  }
  if (c == '\\') {
    if (Peek(1) == 'q') {
      pos_ += 2;
      ORVANE_ASSIGN_OR_RETURN(value, ClassStrings());
      CloseOverCase(value.chars);
      return value;
    }
    ++pos_;
    if (Peek() == kEnd) return Fail("\\ at end of pattern");
    ORVANE_ASSIGN_OR_RETURN(std::optional<icu::UnicodeSet> set, ClassEscape());
    if (set) {
      value.chars = *set;  // icu::UnicodeSet has no move assignment
      return value;
    }
    // Not a class escape: step back onto the backslash, because ClassSetCharacter consumes it
    // itself. A class escape has already returned by now, so it cannot begin a range and "[\d-z]"
    // fails at the hyphen.
    --pos_;
  }
  ORVANE_ASSIGN_OR_RETURN(char32_t low, ClassSetCharacter());
  // The second test leaves "--" unread, so that "[a--b]" is a subtraction and not a range.
  if (allow_range && Peek() == '-' && Peek(1) != '-') {
    ++pos_;
    ORVANE_ASSIGN_OR_RETURN(char32_t high, ClassSetCharacter());
    if (high < low) return Fail("range out of order in character class");
    value.chars.add(static_cast<UChar32>(low), static_cast<UChar32>(high));
  } else {
    value.chars.add(static_cast<UChar32>(low));
  }
  // Closing happens per operand, before ClassContents combines it with others or negates it. With
  // `i`, "[a-c]" also holds A to C.
  CloseOverCase(value.chars);
  return value;
}

// Reads one literal or escaped character, for single members, both ends of a range and the text
// inside \q{...}. Set operators are handled by the callers, so a doubled punctuator met here is an
// error.
Result<char32_t> Translator::ClassSetCharacter() {
  const char32_t c = Peek();
  if (c == kEnd) return Fail("unterminated character class");
  if (c == '\\') {
    ++pos_;
    if (Peek() == kEnd) return Fail("\\ at end of pattern");
    return CharacterEscape(/*in_class=*/true);
  }
  if (IsClassSetSyntaxCharacter(c)) return Fail("invalid character in character class");
  if (IsClassSetReservedDoublePunctuatorChar(c) && Peek(1) == c) {
    return Fail("invalid set operation in character class");
  }
  ++pos_;
  return c;
}

Result<ClassValue> Translator::ClassStrings() {
  if (!Eat('{')) return Fail("invalid escape");
  ClassValue value;
  std::u32string current;
  while (true) {
    const char32_t c = Peek();
    if (c == kEnd) return Fail("unterminated class string disjunction");
    if (c == '}' || c == '|') {
      ++pos_;
      // A single code point goes into `chars`, so it takes part in set operations with ordinary
      // members: "[\q{a|bc}--[a]]" leaves just "bc". An empty alternative is kept as an empty
      // string.
      if (current.size() == 1) {
        value.chars.add(static_cast<UChar32>(current[0]));
      } else {
        value.strings.insert(current);
      }
      current.clear();
      if (c == '}') break;
      continue;
    }
    ORVANE_ASSIGN_OR_RETURN(char32_t cp, ClassSetCharacter());
    current += cp;
  }
  return value;
}

void Translator::CloseOverCase(icu::UnicodeSet& set) const {
  if (!ignore_case_) return;
  set.closeOver(USET_CASE_INSENSITIVE);
  // Closing can add strings, such as "ss" for U+00DF, but `chars` must hold code points only.
  set.removeAllStrings();
}

// PCRE2 text: sets become explicit code point ranges, and every character
// other than an ASCII letter or digit is written as a \x{...} escape.

void Translator::EmitClassValue(const ClassValue& value) {
  // Strings cannot live inside a PCRE2 class, so their presence turns the result into an
  // alternation: \q{bc|abc|x} becomes "(?:abc|bc|[x])".
  if (value.strings.empty()) {
    EmitSet(value.chars);
    return;
  }
  // Longest strings first, as JavaScript tries them.
  std::vector<std::u32string> strings(value.strings.begin(), value.strings.end());
  // Length is counted in code points. The stable sort keeps equal lengths in the set's order, so
  // the same source gives the same pattern.
  std::stable_sort(strings.begin(), strings.end(),
                   [](const std::u32string& a, const std::u32string& b) { return a.size() > b.size(); });
  out_ += "(?:";
  bool first = true;
  for (const auto& s : strings) {
    if (!first) out_ += '|';
    first = false;
    for (char32_t cp : s) EmitLiteral(cp);
  }
  // An empty set would only add an alternative that never matches.
  if (!value.chars.isEmpty()) {
    out_ += '|';
    EmitSet(value.chars);
  }
  out_ += ')';
}

void Translator::EmitSet(icu::UnicodeSet set) {
  // `set` is a copy, so the caller's value keeps its surrogates. Removing them splits the full
  // range in two: "[^]" is written as "[\x{0}-\x{d7ff}\x{e000}-\x{10ffff}]".
  set.remove(0xD800, 0xDFFF);  // never in well-formed UTF-8 text
  // PCRE2 by default reads the "]" in "[]" as a literal member, so an empty set is written as a
  // lookahead that always fails.
  if (set.isEmpty()) {
    out_ += "(?!)";
    return;
  }
  out_ += '[';
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    const UChar32 low = set.getRangeStart(i);
    const UChar32 high = set.getRangeEnd(i);
    AppendClassChar(static_cast<char32_t>(low));
    if (high != low) {
      out_ += '-';
      AppendClassChar(static_cast<char32_t>(high));
    }
  }
  out_ += ']';
}

// Escaping everything but letters and digits keeps "]", "^", "-" and the backslash from acting as
// class syntax; "]" comes out as \x{5d}.
void Translator::AppendClassChar(char32_t cp) {
  if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || IsDecimal(cp)) {
    out_ += static_cast<char>(cp);
  } else {
    AppendHexEscape(cp);
  }
}

void Translator::AppendHexEscape(char32_t cp) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  // Digits are produced from the low end and inserted at the front. The body runs at least once,
  // so U+0000 becomes \x{0} rather than empty braces.
  do {
    digits.insert(digits.begin(), kHex[cp & 0xF]);
    cp >>= 4;
  } while (cp != 0);
  // The braces end the number, so a literal digit written next cannot be taken as part of it.
  out_ += "\\x{" + digits + "}";
}

void Translator::EmitLiteral(char32_t cp) {
  if (cp >= 0xD800 && cp <= 0xDFFF) {
    out_ += "(?!)";  // a lone surrogate never occurs in well-formed UTF-8
  } else if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || IsDecimal(cp)) {
    out_ += static_cast<char>(cp);
  } else {
    AppendHexEscape(cp);
  }
}

}  // namespace orvane::url::regex_detail
