// Pattern syntax of the translation: alternatives, terms and their
// quantifiers, groups and modifiers, group names, and the escapes outside
// character classes. Literals and sets are written out by js_regex_class.cpp.

#include <unicode/uchar.h>

#include <algorithm>

#include "support/url/js_regex_internal.h"

namespace orvane::url::regex_detail {

// The result says whether the translated text can match without consuming input, which holds once
// one alternative can. A ')' is left unread for Group to consume.
Result<bool> Translator::Disjunction() {
  ORVANE_ASSIGN_OR_RETURN(bool nullable, Alternative());
  while (Eat('|')) {
    out_ += '|';
    ORVANE_ASSIGN_OR_RETURN(bool alternative_nullable, Alternative());
    nullable = nullable || alternative_nullable;
  }
  return nullable;
}

// An empty alternative, as in "a|", runs no iteration and stays nullable. Otherwise each term must
// be nullable: "a*b" gives true for "a*" and false for "b", so false overall.
Result<bool> Translator::Alternative() {
  bool nullable = true;
  while (pos_ < src_.size() && Peek() != '|' && Peek() != ')') {
    ORVANE_ASSIGN_OR_RETURN(bool term_nullable, Term());
    nullable = nullable && term_nullable;
  }
  return nullable;
}

Result<bool> Translator::Term() {
  const char32_t c = Peek();
  // Marks where this atom begins in the output, because the need for a guard is known only after
  // the atom has been written and its quantifier read.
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
    // JavaScript's dot excludes four line terminators, while PCRE2's dot follows its own newline
    // setting, so the set is spelled out.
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
    // For "(a*)*" the result has the shape (?:(?=(?<e1>(?s:.*+)))(?<g1>a*)(?!\k<e1>))*. The s flag
    // lets the capture cross newlines, and the possessive .*+ keeps a shorter rest from being
    // tried. Inserting here leaves the atom_start of an enclosing term valid, since that offset is
    // not larger than this one.
    out_.insert(atom_start, "(?:(?=(?<" + guard + ">(?s:.*+)))");
    out_ += "(?!\\k<" + guard + ">))";
  }
  out_ += quantifier.text;
  // A minimum of zero makes any atom nullable, so "a*" is nullable and "a+" is not, while "(a*)+"
  // inherits it from its atom.
  return nullable || quantifier.min == 0;
}

// Rebuilds the quantifier from parsed numbers instead of copying it, so "{02,2}" comes out as
// "{2}". The caller must have checked that a quantifier starts here, because the last branch takes
// whatever character it finds.
Result<Translator::QuantifierInfo> Translator::Quantifier() {
  QuantifierInfo info;
  const char32_t c = Peek();
  if (c == '{') {
    ++pos_;
    ORVANE_ASSIGN_OR_RETURN(uint64_t min, Decimal());
    // An empty max means unbounded, as in "{2,}". It starts equal to min to cover the plain "{2}"
    // form.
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
    // PCRE2 accepts repeat counts up to 65535, so a larger count is reported here and not left to
    // its compiler.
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

Result<uint64_t> Translator::Decimal() {
  if (!IsDecimal(Peek())) return Fail("incomplete quantifier");
  uint64_t value = 0;
  while (IsDecimal(Peek())) {
    value = value * 10 + (Peek() - '0');
    // Clamping at 2^53 keeps the next multiplication by ten within 64 bits however many digits
    // follow. A clamped value is still far above the quantifier limit, so it cannot pass as a
    // small one.
    if (value > (uint64_t{1} << 53)) value = uint64_t{1} << 53;
    ++pos_;
  }
  return value;
}

Result<Translator::GroupInfo> Translator::Group() {
  ++pos_;  // "("
  GroupInfo info;
  bool lookaround = false;
  // Modifiers may change dot_all_ for the body of this group only, so the value is put back after
  // the closing parenthesis.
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
      // The number is taken before the body is parsed, so groups count by opening parenthesis: in
      // "((a)b)" the outer one is g1 and the inner g2. Output groups are named because the guard
      // groups also use up PCRE2 numbers.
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
  // A lookaround consumes nothing whatever its body matches, so it counts as nullable.
  info.nullable = lookaround || nullable;
  return info;
}

// Reads the flags up to ':' and writes the group opening itself. "(?is-m:" becomes "(?i-m:", and
// "(?-s:" becomes "(?:" with dot_all_ turned off. A flag may appear once across both sides of the
// '-'.
Status Translator::Modifiers() {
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
  for (char f : add)
    if (f != 's') pcre_add += f;
  for (char f : remove)
    if (f != 's') pcre_remove += f;
  out_ += "(?" + pcre_add + (pcre_remove.empty() ? "" : "-" + pcre_remove) + ":";
  return Ok();
}

Result<std::u32string> Translator::GroupName() {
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
    const bool ok =
        c == '$' || c == '_' ||
        (start ? u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START)
               : (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE) || c == 0x200C || c == 0x200D));
    if (!ok) return Fail("invalid group name");
    name += c;
  }
  if (name.empty()) return Fail("invalid group name");
  return name;
}

// Runs with the backslash already consumed. Backreferences report nullable because in JavaScript a
// reference to a group that has not matched, or matched nothing, succeeds on empty text.
Result<bool> Translator::AtomEscape() {
  const char32_t c = Peek();
  if (c == kEnd) return Fail("\\ at end of pattern");
  if (IsDecimal(c) && c != '0') {
    uint64_t n = 0;
    while (IsDecimal(Peek())) {
      n = std::min<uint64_t>(n * 10 + (Peek() - '0'), 1u << 30);
      ++pos_;
    }
    // A reference may precede its group, as in "\1(a)", so the highest number is recorded here
    // without comparing it to groups_, which is still growing.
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
    // names_ holds only groups opened so far, so forward references are looked up in known_names_.
    // Numbers start at 1, which leaves 0 to mean not found; g1 is then written and the name stays
    // in referenced_names_.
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

Result<char32_t> Translator::CharacterEscape(bool in_class) {
  const char32_t c = Peek();
  ++pos_;
  switch (c) {
    case 'f':
      return char32_t{0x0C};
    case 'n':
      return char32_t{0x0A};
    case 'r':
      return char32_t{0x0D};
    case 't':
      return char32_t{0x09};
    case 'v':
      return char32_t{0x0B};
    case 'c': {
      const char32_t letter = Peek();
      if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) {
        ++pos_;
        // Upper and lower case give the same control code: 'J' is 74 and 'j' is 106, and both
        // leave 10.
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
  // Identity escapes are limited to syntax characters and '/', so an unknown letter escape is an
  // error and not a literal.
  if (IsSyntaxCharacter(c) || c == '/') return c;
  if (in_class && (c == 'b')) return char32_t{0x08};
  if (in_class && IsClassSetReservedPunctuator(c)) return c;
  return Fail("invalid escape");
}

Result<char32_t> Translator::UnicodeEscapeBody() {
  if (Eat('{')) {
    uint64_t value = 0;
    size_t digits = 0;
    while (IsHex(Peek())) {
      // The clamp sits one past the last code point, so a long run of digits can neither overflow
      // nor wrap back into the valid range.
      value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(HexValue(Peek())), 0x110000);
      ++pos_;
      ++digits;
    }
    if (digits == 0 || !Eat('}') || value > 0x10FFFF) return Fail("invalid Unicode escape");
    return static_cast<char32_t>(value);
  }
  // Only peeks, so a failed try for the trailing half leaves pos_ where it was.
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

}  // namespace orvane::url::regex_detail
