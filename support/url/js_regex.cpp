#include "support/url/js_regex.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "support/utf8.h"

namespace orvane::url {
namespace {

constexpr char32_t kEnd = 0xFFFFFFFF;

bool IsDecimal(char32_t c) { return c >= '0' && c <= '9'; }
bool IsHex(char32_t c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char32_t c) {
  if (IsDecimal(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return static_cast<int>(c - 'A' + 10);
}
bool IsSyntaxCharacter(char32_t c) {
  switch (c) {
    case '^': case '$': case '\\': case '.': case '*': case '+': case '?':
    case '(': case ')': case '[': case ']': case '{': case '}': case '|':
      return true;
    default:
      return false;
  }
}
bool IsClassSetSyntaxCharacter(char32_t c) {
  switch (c) {
    case '(': case ')': case '[': case ']': case '{': case '}': case '/': case '-': case '\\': case '|':
      return true;
    default:
      return false;
  }
}
bool IsClassSetReservedPunctuator(char32_t c) {
  switch (c) {
    case '&': case '-': case '!': case '#': case '%': case ',': case ':': case ';':
    case '<': case '=': case '>': case '@': case '`': case '~':
      return true;
    default:
      return false;
  }
}
bool IsClassSetReservedDoublePunctuatorChar(char32_t c) {
  switch (c) {
    case '&': case '!': case '#': case '$': case '%': case '*': case '+': case ',': case '.':
    case ':': case ';': case '<': case '=': case '>': case '?': case '@': case '^': case '`': case '~':
      return true;
    default:
      return false;
  }
}

// A class operand: a set of code points and, under the `v` flag, strings.
struct ClassValue {
  icu::UnicodeSet chars;
  std::set<std::u32string> strings;  // of length != 1
};

class Translator {
 public:
  Translator(std::u32string source, bool ignore_case,
             const std::map<std::u32string, uint32_t>* names)
      : src_(std::move(source)), ignore_case_(ignore_case), known_names_(names) {}

  Status Run() {
    ORVANE_ASSIGN_OR_RETURN(bool nullable, Disjunction());
    (void)nullable;
    if (pos_ < src_.size()) return Fail(src_[pos_] == ')' ? "unmatched )" : "unexpected character");
    if (max_backref_ > groups_) return Fail("backreference to a missing group");
    for (const auto& name : referenced_names_) {
      if (names_.find(name) == names_.end()) return Fail("reference to an unknown group name");
    }
    return Ok();
  }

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
  bool LookingAt(std::u32string_view text) const {
    return std::u32string_view(src_).substr(pos_, text.size()) == text;
  }
  static Error Fail(const std::string& why) { return Error("invalid regular expression: " + why); }

  // Each of these returns whether what it parsed can match the empty string.
  Result<bool> Disjunction() {
    ORVANE_ASSIGN_OR_RETURN(bool nullable, Alternative());
    while (Eat('|')) {
      out_ += '|';
      ORVANE_ASSIGN_OR_RETURN(bool alternative_nullable, Alternative());
      nullable = nullable || alternative_nullable;
    }
    return nullable;
  }

  Result<bool> Alternative() {
    bool nullable = true;
    while (pos_ < src_.size() && Peek() != '|' && Peek() != ')') {
      ORVANE_ASSIGN_OR_RETURN(bool term_nullable, Term());
      nullable = nullable && term_nullable;
    }
    return nullable;
  }

  bool AtQuantifier() const {
    const char32_t c = Peek();
    return c == '*' || c == '+' || c == '?' || c == '{';
  }

  Result<bool> Term() {
    const char32_t c = Peek();
    const size_t atom_start = out_.size();
    bool quantifiable = true;
    bool nullable = false;
    if (c == '^' || c == '$') {
      ++pos_;
      out_ += static_cast<char>(c);
      quantifiable = false;
      nullable = true;
    } else if (c == '\\' && (Peek(1) == 'b' || Peek(1) == 'B')) {
      out_ += '\\';
      out_ += static_cast<char>(Peek(1));
      pos_ += 2;
      quantifiable = false;
      nullable = true;
    } else if (c == '(') {
      ORVANE_ASSIGN_OR_RETURN(GroupInfo group, Group());
      quantifiable = group.quantifiable;
      nullable = group.nullable;
    } else if (c == '[') {
      ++pos_;
      ORVANE_ASSIGN_OR_RETURN(ClassValue value, ClassContents());
      EmitClassValue(value);
    } else if (c == '.') {
      ++pos_;
      icu::UnicodeSet set;
      set.add(0, 0x10FFFF);
      if (!dot_all_) {
        set.remove(0x0A);
        set.remove(0x0D);
        set.remove(0x2028, 0x2029);
      }
      EmitSet(set);
    } else if (c == '\\') {
      ++pos_;
      ORVANE_ASSIGN_OR_RETURN(nullable, AtomEscape());
    } else if (c == '*' || c == '+' || c == '?' || c == '{') {
      return Fail("nothing to repeat");
    } else if (c == ']' || c == '}') {
      return Fail("lone quantifier bracket");
    } else {
      ++pos_;
      EmitLiteral(c);
    }
    if (!AtQuantifier()) return nullable;
    if (!quantifiable) return Fail("nothing to repeat");
    ORVANE_ASSIGN_OR_RETURN(QuantifierInfo quantifier, Quantifier());
    if (nullable && quantifier.min == 0) {
      // JavaScript rejects an iteration beyond the minimum that matches the
      // empty string; PCRE2 would accept it (and keep its captures). The
      // guard remembers the rest of the input before the atom and refuses
      // an iteration after which the same rest remains.
      const std::string guard = "e" + std::to_string(++guards_);
      out_.insert(atom_start, "(?:(?=(?<" + guard + ">(?s:.*+)))");
      out_ += "(?!\\k<" + guard + ">))";
    }
    out_ += quantifier.text;
    return nullable || quantifier.min == 0;
  }

  struct QuantifierInfo {
    std::string text;
    uint64_t min = 0;
  };

  Result<QuantifierInfo> Quantifier() {
    QuantifierInfo info;
    const char32_t c = Peek();
    if (c == '{') {
      ++pos_;
      ORVANE_ASSIGN_OR_RETURN(uint64_t min, Decimal());
      std::optional<uint64_t> max = min;
      if (Eat(',')) {
        if (Peek() == '}') {
          max.reset();
        } else {
          ORVANE_ASSIGN_OR_RETURN(uint64_t upper, Decimal());
          max = upper;
        }
      }
      if (!Eat('}')) return Fail("incomplete quantifier");
      if (max && *max < min) return Fail("numbers out of order in quantifier");
      if (min > 65535 || (max && *max > 65535)) return Fail("quantifier too large");
      info.min = min;
      info.text = '{' + std::to_string(min);
      if (!max) {
        info.text += ',';
      } else if (*max != min) {
        info.text += ',' + std::to_string(*max);
      }
      info.text += '}';
    } else {
      ++pos_;
      info.min = (c == '+') ? 1 : 0;
      info.text = static_cast<char>(c);
    }
    if (Eat('?')) info.text += '?';
    return info;
  }

  Result<uint64_t> Decimal() {
    if (!IsDecimal(Peek())) return Fail("incomplete quantifier");
    uint64_t value = 0;
    while (IsDecimal(Peek())) {
      value = value * 10 + (Peek() - '0');
      if (value > (uint64_t{1} << 53)) value = uint64_t{1} << 53;
      ++pos_;
    }
    return value;
  }

  struct GroupInfo {
    bool quantifiable = true;
    bool nullable = false;
  };

  // Capture groups are written as named groups "g<number>" so that the
  // guards' own groups never shift the JavaScript numbering.
  Result<GroupInfo> Group() {
    ++pos_;  // "("
    GroupInfo info;
    bool lookaround = false;
    const bool saved_dot_all = dot_all_;
    if (Eat('?')) {
      if (Eat(':')) {
        out_ += "(?:";
      } else if (Eat('=')) {
        out_ += "(?=";
        lookaround = true;
      } else if (Eat('!')) {
        out_ += "(?!";
        lookaround = true;
      } else if (LookingAt(U"<=") || LookingAt(U"<!")) {
        out_ += "(?<";
        out_ += static_cast<char>(Peek(1));
        pos_ += 2;
        lookaround = true;
      } else if (Eat('<')) {
        ORVANE_ASSIGN_OR_RETURN(std::u32string name, GroupName());
        ++groups_;
        if (!names_.emplace(name, groups_).second) return Fail("duplicate group name");
        out_ += "(?<g" + std::to_string(groups_) + ">";
      } else {
        ORVANE_RETURN_IF_ERROR(Modifiers());
      }
    } else {
      ++groups_;
      out_ += "(?<g" + std::to_string(groups_) + ">";
    }
    ORVANE_ASSIGN_OR_RETURN(bool nullable, Disjunction());
    if (!Eat(')')) return Fail("unterminated group");
    out_ += ')';
    dot_all_ = saved_dot_all;
    info.quantifiable = !lookaround;
    info.nullable = lookaround || nullable;
    return info;
  }

  // "(?ims-ims:" modifiers; `s` changes what `.` means inside the group.
  Status Modifiers() {
    std::string add, remove;
    std::string* target = &add;
    while (true) {
      const char32_t c = Peek();
      if (c == 'i' || c == 'm' || c == 's') {
        if (add.find(static_cast<char>(c)) != std::string::npos ||
            remove.find(static_cast<char>(c)) != std::string::npos) {
          return Fail("repeated flag in modifiers");
        }
        *target += static_cast<char>(c);
        ++pos_;
      } else if (c == '-' && target == &add) {
        target = &remove;
        ++pos_;
      } else if (c == ':') {
        ++pos_;
        break;
      } else {
        return Fail("invalid group");
      }
    }
    if (add.empty() && remove.empty()) return Fail("invalid group");
    if (add.find('s') != std::string::npos) dot_all_ = true;
    if (remove.find('s') != std::string::npos) dot_all_ = false;
    // `s` is applied by the translation of `.`, so PCRE2 sees only i and m.
    std::string pcre_add, pcre_remove;
    for (char f : add) if (f != 's') pcre_add += f;
    for (char f : remove) if (f != 's') pcre_remove += f;
    out_ += "(?" + pcre_add + (pcre_remove.empty() ? "" : "-" + pcre_remove) + ":";
    return Ok();
  }

  Result<std::u32string> GroupName() {
    std::u32string name;
    while (true) {
      char32_t c = Peek();
      if (c == '>') {
        ++pos_;
        break;
      }
      if (c == kEnd) return Fail("invalid group name");
      ++pos_;
      if (c == '\\') {
        if (!Eat('u')) return Fail("invalid group name");
        ORVANE_ASSIGN_OR_RETURN(c, UnicodeEscapeBody());
      }
      const bool start = name.empty();
      const bool ok = c == '$' || c == '_' || (start ? u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START)
                                                     : (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE) ||
                                                        c == 0x200C || c == 0x200D));
      if (!ok) return Fail("invalid group name");
      name += c;
    }
    if (name.empty()) return Fail("invalid group name");
    return name;
  }

  // After "\" outside a class; returns whether it can match the empty string.
  Result<bool> AtomEscape() {
    const char32_t c = Peek();
    if (c == kEnd) return Fail("\\ at end of pattern");
    if (IsDecimal(c) && c != '0') {
      uint64_t n = 0;
      while (IsDecimal(Peek())) {
        n = std::min<uint64_t>(n * 10 + (Peek() - '0'), 1u << 30);
        ++pos_;
      }
      max_backref_ = std::max<uint64_t>(max_backref_, n);
      out_ += "\\k<g" + std::to_string(n) + ">";
      return true;
    }
    if (c == 'k') {
      ++pos_;
      if (!Eat('<')) return Fail("invalid named reference");
      ORVANE_ASSIGN_OR_RETURN(std::u32string name, GroupName());
      referenced_names_.push_back(name);
      uint32_t number = 0;
      if (known_names_ != nullptr) {
        auto it = known_names_->find(name);
        if (it != known_names_->end()) number = it->second;
      }
      out_ += "\\k<g" + std::to_string(number == 0 ? 1 : number) + ">";
      return true;
    }
    ORVANE_ASSIGN_OR_RETURN(std::optional<icu::UnicodeSet> set, ClassEscape());
    if (set) {
      EmitSet(*set);
      return false;
    }
    ORVANE_ASSIGN_OR_RETURN(char32_t cp, CharacterEscape(/*in_class=*/false));
    EmitLiteral(cp);
    return false;
  }

  // \d \D \s \S \w \W \p{..} \P{..}; nullopt when the escape is something else.
  Result<std::optional<icu::UnicodeSet>> ClassEscape() {
    const char32_t c = Peek();
    icu::UnicodeSet set;
    bool negate = false;
    switch (c) {
      case 'D': negate = true; [[fallthrough]];
      case 'd':
        set.add('0', '9');
        break;
      case 'W': negate = true; [[fallthrough]];
      case 'w':
        set.add('a', 'z');
        set.add('A', 'Z');
        set.add('0', '9');
        set.add('_');
        break;
      case 'S': negate = true; [[fallthrough]];
      case 's':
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
      case 'P': negate = true; [[fallthrough]];
      case 'p': {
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
    CloseOverCase(set);
    if (negate) set.complement();
    return std::optional<icu::UnicodeSet>(std::move(set));
  }

  // "{Name}" or "{Name=Value}" after \p or \P.
  Result<icu::UnicodeSet> Property() {
    if (!Eat('{')) return Fail("invalid property name");
    std::string text;
    while (Peek() != '}') {
      const char32_t c = Peek();
      if (c == kEnd) return Fail("invalid property name");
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
    set.removeAllStrings();
    return set;
  }

  // The code point of a CharacterEscape after "\"; in a class, also "\b"
  // (backspace) and the `v` flag's reserved punctuators.
  Result<char32_t> CharacterEscape(bool in_class) {
    const char32_t c = Peek();
    ++pos_;
    switch (c) {
      case 'f': return char32_t{0x0C};
      case 'n': return char32_t{0x0A};
      case 'r': return char32_t{0x0D};
      case 't': return char32_t{0x09};
      case 'v': return char32_t{0x0B};
      case 'c': {
        const char32_t letter = Peek();
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
          ++pos_;
          return static_cast<char32_t>(letter % 32);
        }
        return Fail("invalid escape");
      }
      case '0':
        if (IsDecimal(Peek())) return Fail("invalid decimal escape");
        return char32_t{0};
      case 'x': {
        if (!IsHex(Peek()) || !IsHex(Peek(1))) return Fail("invalid escape");
        const char32_t value = static_cast<char32_t>(HexValue(Peek()) * 16 + HexValue(Peek(1)));
        pos_ += 2;
        return value;
      }
      case 'u':
        return UnicodeEscapeBody();
      default:
        break;
    }
    if (IsSyntaxCharacter(c) || c == '/') return c;
    if (in_class && (c == 'b')) return char32_t{0x08};
    if (in_class && IsClassSetReservedPunctuator(c)) return c;
    return Fail("invalid escape");
  }

  // After "\u": "XXXX" (joining a surrogate pair written as two escapes) or "{X...}".
  Result<char32_t> UnicodeEscapeBody() {
    if (Eat('{')) {
      uint64_t value = 0;
      size_t digits = 0;
      while (IsHex(Peek())) {
        value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(HexValue(Peek())), 0x110000);
        ++pos_;
        ++digits;
      }
      if (digits == 0 || !Eat('}') || value > 0x10FFFF) return Fail("invalid Unicode escape");
      return static_cast<char32_t>(value);
    }
    const auto four = [&](size_t at) -> std::optional<char32_t> {
      for (size_t i = 0; i < 4; ++i) {
        if (!IsHex(Peek(at + i))) return std::nullopt;
      }
      char32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v = v * 16 + static_cast<char32_t>(HexValue(Peek(at + i)));
      return v;
    };
    const std::optional<char32_t> lead = four(0);
    if (!lead) return Fail("invalid Unicode escape");
    pos_ += 4;
    if (*lead >= 0xD800 && *lead <= 0xDBFF && Peek() == '\\' && Peek(1) == 'u') {
      const std::optional<char32_t> trail = four(2);
      if (trail && *trail >= 0xDC00 && *trail <= 0xDFFF) {
        pos_ += 6;
        return static_cast<char32_t>(0x10000 + ((*lead - 0xD800) << 10) + (*trail - 0xDC00));
      }
    }
    return *lead;
  }

  // After "[": the `v` flag's ClassContents up to and including "]".
  Result<ClassValue> ClassContents() {
    const bool negated = Eat('^');
    ClassValue result;
    if (Eat(']')) {
      if (negated) result.chars.add(0, 0x10FFFF);
      return result;
    }
    ORVANE_ASSIGN_OR_RETURN(ClassValue first, ClassOperandOrRange(/*allow_range=*/true));
    if (LookingAt(U"&&") || LookingAt(U"--")) {
      const bool intersect = LookingAt(U"&&");
      result = std::move(first);
      while (LookingAt(intersect ? U"&&" : U"--")) {
        pos_ += 2;
        if (intersect && Peek() == '&') return Fail("invalid set operation");
        ORVANE_ASSIGN_OR_RETURN(ClassValue operand, ClassOperandOrRange(/*allow_range=*/false));
        if (intersect) {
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
        if (LookingAt(U"&&") || LookingAt(U"--")) return Fail("invalid set operation in character class");
        ORVANE_ASSIGN_OR_RETURN(ClassValue operand, ClassOperandOrRange(/*allow_range=*/true));
        result.chars.addAll(operand.chars);
        result.strings.insert(operand.strings.begin(), operand.strings.end());
      }
    }
    if (negated) {
      if (!result.strings.empty()) return Fail("negated character class may contain strings");
      result.chars.complement();
    }
    return result;
  }

  // One ClassSetOperand, or in a union a ClassSetRange.
  Result<ClassValue> ClassOperandOrRange(bool allow_range) {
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
        value.chars = std::move(*set);
        return value;
      }
      --pos_;
    }
    ORVANE_ASSIGN_OR_RETURN(char32_t low, ClassSetCharacter());
    if (allow_range && Peek() == '-' && Peek(1) != '-') {
      ++pos_;
      ORVANE_ASSIGN_OR_RETURN(char32_t high, ClassSetCharacter());
      if (high < low) return Fail("range out of order in character class");
      value.chars.add(static_cast<UChar32>(low), static_cast<UChar32>(high));
    } else {
      value.chars.add(static_cast<UChar32>(low));
    }
    CloseOverCase(value.chars);
    return value;
  }

  Result<char32_t> ClassSetCharacter() {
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

  // After "\q": "{a|bc|...}".
  Result<ClassValue> ClassStrings() {
    if (!Eat('{')) return Fail("invalid escape");
    ClassValue value;
    std::u32string current;
    while (true) {
      const char32_t c = Peek();
      if (c == kEnd) return Fail("unterminated class string disjunction");
      if (c == '}' || c == '|') {
        ++pos_;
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

  // With the `i` flag every operand is closed over case first, so that
  // complements and set operations agree with JavaScript's; PCRE2's caseless
  // matching then adds nothing.
  void CloseOverCase(icu::UnicodeSet& set) const {
    if (!ignore_case_) return;
    set.closeOver(USET_CASE_INSENSITIVE);
    set.removeAllStrings();
  }

  void EmitClassValue(const ClassValue& value) {
    if (value.strings.empty()) {
      EmitSet(value.chars);
      return;
    }
    // Longest strings first, as JavaScript tries them.
    std::vector<std::u32string> strings(value.strings.begin(), value.strings.end());
    std::stable_sort(strings.begin(), strings.end(),
                     [](const std::u32string& a, const std::u32string& b) { return a.size() > b.size(); });
    out_ += "(?:";
    bool first = true;
    for (const auto& s : strings) {
      if (!first) out_ += '|';
      first = false;
      for (char32_t cp : s) EmitLiteral(cp);
    }
    if (!value.chars.isEmpty()) {
      out_ += '|';
      EmitSet(value.chars);
    }
    out_ += ')';
  }

  void EmitSet(icu::UnicodeSet set) {
    set.remove(0xD800, 0xDFFF);  // never in well-formed UTF-8 text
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

  void AppendClassChar(char32_t cp) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || IsDecimal(cp)) {
      out_ += static_cast<char>(cp);
    } else {
      AppendHexEscape(cp);
    }
  }

  void AppendHexEscape(char32_t cp) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits;
    do {
      digits.insert(digits.begin(), kHex[cp & 0xF]);
      cp >>= 4;
    } while (cp != 0);
    out_ += "\\x{" + digits + "}";
  }

  void EmitLiteral(char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      out_ += "(?!)";  // a lone surrogate never occurs in well-formed UTF-8
    } else if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || IsDecimal(cp)) {
      out_ += static_cast<char>(cp);
    } else {
      AppendHexEscape(cp);
    }
  }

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

}  // namespace

Result<TranslatedRegex> TranslateJsRegex(std::string_view source, bool ignore_case) {
  std::u32string code_points;
  const std::string text = utf8::IsValid(source) ? std::string(source) : utf8::Repair(source);
  for (size_t pos = 0; pos < text.size();) code_points.push_back(utf8::Next(text, pos));

  // A first pass learns the numbers of named groups, which a "\k<name>" may
  // reference before the group appears; the second pass writes the pattern.
  Translator names_pass(code_points, ignore_case, nullptr);
  ORVANE_RETURN_IF_ERROR(names_pass.Run());
  const std::map<std::u32string, uint32_t> names = names_pass.names();
  Translator translator(code_points, ignore_case, &names);
  ORVANE_RETURN_IF_ERROR(translator.Run());
  return TranslatedRegex{std::move(translator.out()), translator.groups()};
}

}  // namespace orvane::url
