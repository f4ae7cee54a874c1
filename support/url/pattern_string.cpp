/*
 * Parses URL pattern strings into a list of parts, and turns such a list into a regular expression
 * with its group names or back into a pattern string. Text is decoded to code points, split into
 * tokens, and folded into parts, with literal text passing through the caller's encoding callback
 * on the way. Both generators read the same part list. They need the options used for parsing,
 * because a segment wildcard part stores no expression and is rebuilt from the delimiter.
 */
#include "support/url/pattern_string.h"

#include <unicode/uchar.h>

#include <optional>

#include "support/utf8.h"

namespace orvane::url::pattern {

std::u32string ToCodePoints(std::string_view utf8_text) {
  std::u32string out;
  // The byte count is an upper bound on the number of code points, so the string does not grow
  // again.
  out.reserve(utf8_text.size());
  for (size_t pos = 0; pos < utf8_text.size();) out.push_back(utf8::Next(utf8_text, pos));
  return out;
}

std::string ToUtf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t cp : code_points) utf8::Append(out, cp);
  return out;
}

// The tokenizer uses this to find where a name ends, and GeneratePatternString uses it to see
// whether following text would be absorbed into a name. Both must agree, or generated patterns
// would parse differently.
bool IsValidNameCodePoint(char32_t cp, bool first) {
  if (cp == '$' || cp == '_') return true;
  if (first) return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START);
  return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE);
}

namespace {

// index_ is the start of the token being built, next_index_ is one past the last code point read,
// and code_point_ is that code point. Each pass of Run either returns an error or adds a token
// that moves index_ forward, which is what ends the loop. The input is held as a view and must
// outlive the tokenizer.
class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  Result<std::vector<Token>> Run() {
    while (index_ < input_.size()) {
      SeekAndGetNext(index_);
      if (code_point_ == '*') {
        AddDefault(TokenType::kAsterisk);
        continue;
      }
      if (code_point_ == '+' || code_point_ == '?') {
        AddDefault(TokenType::kOtherModifier);
        continue;
      }
      if (code_point_ == '\\') {
        if (index_ == input_.size() - 1) {
          ORVANE_RETURN_IF_ERROR(TokenizingError(next_index_, index_, "trailing backslash"));
          continue;
        }
        // The value starts after the backslash, so "\:" yields a token with value ":" whose
        // recorded position is still that of the backslash.
        const size_t escaped_index = next_index_;
        GetNext();
        AddWithDefaultLength(TokenType::kEscapedChar, next_index_, escaped_index);
        continue;
      }
      if (code_point_ == '{') {
        AddDefault(TokenType::kOpen);
        continue;
      }
      if (code_point_ == '}') {
        AddDefault(TokenType::kClose);
        continue;
      }
      if (code_point_ == ':') {
        // For ":id/" the name starts at 1 and the scan stops at the '/' in position 3. The value
        // is "id", and index_ becomes 3, so the '/' is read again as its own token.
        size_t name_position = next_index_;
        const size_t name_start = name_position;
        while (name_position < input_.size()) {
          SeekAndGetNext(name_position);
          if (!IsValidNameCodePoint(code_point_, name_position == name_start)) break;
          name_position = next_index_;
        }
        if (name_position <= name_start) {
          ORVANE_RETURN_IF_ERROR(TokenizingError(name_start, index_, "missing group name"));
          continue;
        }
        AddWithDefaultLength(TokenType::kName, name_position, name_start);
        continue;
      }
      if (code_point_ == '(') {
        ORVANE_RETURN_IF_ERROR(Regexp());
        continue;
      }
      AddDefault(TokenType::kChar);
    }
    // The end token has an empty value, and PatternParser relies on it to tell a finished pattern
    // from a stray token.
    AddWithDefaultLength(TokenType::kEnd, index_, index_);
    return std::move(tokens_);
  }

 private:
  // Starts just after the opening parenthesis and scans to its match. Character classes are not
  // tracked, so a literal parenthesis inside one needs a backslash. In "(\d+)x" the scan ends at
  // position 5, one past the ')', and the length is 5 - 1 - 1 = 3, the text "\d+".
  Status Regexp() {
    int depth = 1;
    size_t regexp_position = next_index_;
    const size_t regexp_start = regexp_position;
    bool error = false;
    while (regexp_position < input_.size()) {
      SeekAndGetNext(regexp_position);
      if (code_point_ > 0x7F) {
        ORVANE_RETURN_IF_ERROR(TokenizingError(regexp_start, index_, "non-ASCII character in regular expression"));
        error = true;
        break;
      }
      // GenerateRegex puts this text right after a '(' of its own, so a leading '?' would change
      // what kind of group that is.
      if (regexp_position == regexp_start && code_point_ == '?') {
        ORVANE_RETURN_IF_ERROR(TokenizingError(regexp_start, index_, "regular expression starts with ?"));
        error = true;
        break;
      }
      if (code_point_ == '\\') {
        if (regexp_position == input_.size() - 1) {
          ORVANE_RETURN_IF_ERROR(TokenizingError(regexp_start, index_, "trailing backslash in regular expression"));
          error = true;
          break;
        }
        // The escaped character is skipped along with its backslash, so "\)" does not close the
        // group and "\(" does not deepen it.
        GetNext();
        if (code_point_ > 0x7F) {
          ORVANE_RETURN_IF_ERROR(TokenizingError(regexp_start, index_, "non-ASCII character in regular expression"));
          error = true;
          break;
        }
        regexp_position = next_index_;
        continue;
      }
      if (code_point_ == ')') {
        --depth;
        if (depth == 0) {
          regexp_position = next_index_;
          break;
        }
      } else if (code_point_ == '(') {
        ++depth;
        // Without this test the lookahead below would read past the end of the input.
        if (regexp_position == input_.size() - 1) {
          ORVANE_RETURN_IF_ERROR(TokenizingError(regexp_start, index_, "unterminated regular expression group"));
          error = true;
          break;
        }
        const size_t temporary_position = next_index_;
        GetNext();
        // A nested group must continue with '?'. A plain capturing group would add a capture that
        // has no entry in the names GenerateRegex returns.
        if (code_point_ != '?') {
          ORVANE_RETURN_IF_ERROR(TokenizingError(regexp_start, index_, "capturing group in regular expression"));
          error = true;
          break;
        }
        // Only a peek was wanted, so the scan goes back to the '?' and handles it as an ordinary
        // character.
        next_index_ = temporary_position;
      }
      regexp_position = next_index_;
    }
    // Under the lenient policy the error call has already added a token and moved index_, so going
    // on would add a second token for the same text.
    if (error) return Ok();
    if (depth != 0) return TokenizingError(regexp_start, index_, "unbalanced regular expression");
    const size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) return TokenizingError(regexp_start, index_, "empty regular expression");
    Add(TokenType::kRegexp, regexp_position, regexp_start, regexp_length);
    return Ok();
  }

  // The caller must make sure next_index_ is inside the input; there is no check here.
  void GetNext() {
    code_point_ = input_[next_index_];
    ++next_index_;
  }
  void SeekAndGetNext(size_t index) {
    next_index_ = index;
    GetNext();
  }
  void Add(TokenType type, size_t next_position, size_t value_position, size_t value_length) {
    // The token records index_ as its position, so it has to be pushed before index_ moves on.
    tokens_.push_back(Token{type, index_, ToUtf8(input_.substr(value_position, value_length))});
    index_ = next_position;
  }
  void AddWithDefaultLength(TokenType type, size_t next_position, size_t value_position) {
    Add(type, next_position, value_position, next_position - value_position);
  }
  void AddDefault(TokenType type) { AddWithDefaultLength(type, next_index_, index_); }
  // The strict policy turns the problem into an error. Otherwise the text becomes a kInvalidChar
  // token and the result is Ok, so callers must still leave their own handling of the token
  // afterwards.
  Status TokenizingError(size_t next_position, size_t value_position, const char* why) {
    if (policy_ == TokenizePolicy::kStrict) return Error(std::string("invalid pattern: ") + why);
    AddWithDefaultLength(TokenType::kInvalidChar, next_position, value_position);
    return Ok();
  }

  std::u32string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  size_t index_ = 0;
  size_t next_index_ = 0;
  char32_t code_point_ = 0;
};

// With "/" as delimiter this gives "[^\/]+?": at least one character, as few as possible, not
// crossing a delimiter. AddPart compares against this exact text.
std::string SegmentWildcardRegexp(const Options& options) {
  return "[^" + EscapeRegexString(options.delimiter) + "]+?";
}

constexpr const char* kFullWildcardRegexp = ".*";

// Literal text gathers in pending_fixed_value_ and is flushed before another part is added, so
// parts keep their order and the encoder sees whole runs of text. The options and the callback are
// held by reference and must outlive the parser.
class PatternParser {
 public:
  PatternParser(const Options& options, const EncodingCallback& encode)
      : options_(options), encode_(encode), segment_wildcard_regexp_(SegmentWildcardRegexp(options)) {}

  Result<std::vector<Part>> Run(std::string_view input) {
    // The decoded string is a temporary that ends with this statement, which is enough because
    // each token holds its own UTF-8 copy.
    ORVANE_ASSIGN_OR_RETURN(tokens_, Tokenize(ToCodePoints(input), TokenizePolicy::kStrict));
    while (index_ < tokens_.size()) {
      // The character is taken on trial as a possible prefix. In "/:id" with prefix "/" it becomes
      // the prefix of id; with no name, expression or wildcard after it, it is reused below as
      // plain text.
      const Token* char_token = TryConsume(TokenType::kChar);
      const Token* name_token = TryConsume(TokenType::kName);
      const Token* regexp_or_wildcard = TryConsumeRegexpOrWildcard(name_token);
      if (name_token != nullptr || regexp_or_wildcard != nullptr) {
        std::string prefix = char_token != nullptr ? char_token->value : std::string();
        // Any other character before a group is ordinary text, so "a:id" yields fixed text "a" and
        // then a group without a prefix.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_fixed_value_ += prefix;
          prefix.clear();
        }
        ORVANE_RETURN_IF_ERROR(MaybeAddPartFromPendingFixedValue());
        const Token* modifier = TryConsumeModifier();
        ORVANE_RETURN_IF_ERROR(AddPart(prefix, name_token, regexp_or_wildcard, "", modifier));
        continue;
      }
      const Token* fixed_token = char_token;
      // Escaped characters are not tried as a prefix, so "\/:id" keeps the slash as fixed text.
      if (fixed_token == nullptr) fixed_token = TryConsume(TokenType::kEscapedChar);
      if (fixed_token != nullptr) {
        pending_fixed_value_ += fixed_token->value;
        continue;
      }
      const Token* open_token = TryConsume(TokenType::kOpen);
      if (open_token != nullptr) {
        // Braces hold text, at most one matching group, then more text. A nested brace or a second
        // group makes the required closing token fail.
        std::string prefix = ConsumeText();
        name_token = TryConsume(TokenType::kName);
        regexp_or_wildcard = TryConsumeRegexpOrWildcard(name_token);
        std::string suffix = ConsumeText();
        ORVANE_RETURN_IF_ERROR(ConsumeRequired(TokenType::kClose));
        const Token* modifier = TryConsumeModifier();
        ORVANE_RETURN_IF_ERROR(AddPart(prefix, name_token, regexp_or_wildcard, suffix, modifier));
        continue;
      }
      // Nothing else fits at this point, so the token must be the end marker. A stray '}' or a '+'
      // after plain text is an error here.
      ORVANE_RETURN_IF_ERROR(MaybeAddPartFromPendingFixedValue());
      ORVANE_RETURN_IF_ERROR(ConsumeRequired(TokenType::kEnd));
    }
    return std::move(parts_);
  }

 private:
  // The returned pointer goes into tokens_, which must not be changed while parsing runs.
  const Token* TryConsume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }
  const Token* TryConsumeModifier() {
    const Token* token = TryConsume(TokenType::kOtherModifier);
    if (token != nullptr) return token;
    return TryConsume(TokenType::kAsterisk);
  }
  const Token* TryConsumeRegexpOrWildcard(const Token* name_token) {
    const Token* token = TryConsume(TokenType::kRegexp);
    // An asterisk is a wildcard only when no name or expression precedes it. In ":a*" it is left
    // for TryConsumeModifier, and in "**" the first is the wildcard and the second its modifier.
    if (name_token == nullptr && token == nullptr) token = TryConsume(TokenType::kAsterisk);
    return token;
  }
  Status ConsumeRequired(TokenType type) {
    if (TryConsume(type) == nullptr) return Error("invalid pattern: unexpected token");
    return Ok();
  }
  std::string ConsumeText() {
    std::string result;
    while (true) {
      const Token* token = TryConsume(TokenType::kChar);
      if (token == nullptr) token = TryConsume(TokenType::kEscapedChar);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }
  Status MaybeAddPartFromPendingFixedValue() {
    if (pending_fixed_value_.empty()) return Ok();
    ORVANE_ASSIGN_OR_RETURN(std::string encoded, encode_(pending_fixed_value_));
    pending_fixed_value_.clear();
    Part part;
    part.type = PartType::kFixedText;
    part.value = std::move(encoded);
    parts_.push_back(std::move(part));
    return Ok();
  }
  Status AddPart(const std::string& prefix, const Token* name_token, const Token* regexp_or_wildcard,
                 const std::string& suffix, const Token* modifier_token) {
    PartModifier modifier = PartModifier::kNone;
    if (modifier_token != nullptr) {
      if (modifier_token->value == "?") modifier = PartModifier::kOptional;
      if (modifier_token->value == "*") modifier = PartModifier::kZeroOrMore;
      if (modifier_token->value == "+") modifier = PartModifier::kOneOrMore;
    }
    // Braces around plain text without a modifier add nothing, so "{abc}" joins the surrounding
    // text. No suffix is lost: with no group between them, the first ConsumeText call has already
    // taken all the text.
    if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == PartModifier::kNone) {
      pending_fixed_value_ += prefix;
      return Ok();
    }
    ORVANE_RETURN_IF_ERROR(MaybeAddPartFromPendingFixedValue());
    if (name_token == nullptr && regexp_or_wildcard == nullptr) {
      // An empty group with a modifier, such as "{}?", produces no part.
      if (prefix.empty()) return Ok();
      ORVANE_ASSIGN_OR_RETURN(std::string encoded, encode_(prefix));
      Part part;
      part.type = PartType::kFixedText;
      part.value = std::move(encoded);
      part.modifier = modifier;
      parts_.push_back(std::move(part));
      return Ok();
    }
    std::string regexp_value;
    if (regexp_or_wildcard == nullptr) {
      regexp_value = segment_wildcard_regexp_;
    } else if (regexp_or_wildcard->type == TokenType::kAsterisk) {
      regexp_value = kFullWildcardRegexp;
    } else {
      regexp_value = regexp_or_wildcard->value;
    }
    PartType type = PartType::kRegexp;
    // An expression written out by hand is folded into the matching wildcard type, so "(.*)" and
    // "*" give the same part. The value is cleared because the generators rebuild it from the
    // type.
    if (regexp_value == segment_wildcard_regexp_) {
      type = PartType::kSegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      type = PartType::kFullWildcard;
      regexp_value.clear();
    }
    std::string name;
    if (name_token != nullptr) {
      name = name_token->value;
    } else if (regexp_or_wildcard != nullptr) {
      name = std::to_string(next_numeric_name_++);
    }
    // Fixed text parts have an empty name and the new name is not empty here, so they do not count
    // as duplicates.
    for (const Part& part : parts_) {
      if (part.name == name) return Error("invalid pattern: duplicate group name");
    }
    // The encoder also receives an empty prefix or suffix here, so it has to cope with an empty
    // string. The regular expression itself is not encoded.
    ORVANE_ASSIGN_OR_RETURN(std::string encoded_prefix, encode_(prefix));
    ORVANE_ASSIGN_OR_RETURN(std::string encoded_suffix, encode_(suffix));
    Part part;
    part.type = type;
    part.value = std::move(regexp_value);
    part.modifier = modifier;
    part.name = std::move(name);
    part.prefix = std::move(encoded_prefix);
    part.suffix = std::move(encoded_suffix);
    parts_.push_back(std::move(part));
    return Ok();
  }

  const Options& options_;
  const EncodingCallback& encode_;
  std::string segment_wildcard_regexp_;
  std::vector<Token> tokens_;
  std::vector<Part> parts_;
  std::string pending_fixed_value_;
  size_t index_ = 0;
  size_t next_numeric_name_ = 0;
};

const char* ModifierString(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::kZeroOrMore:
      return "*";
    case PartModifier::kOptional:
      return "?";
    case PartModifier::kOneOrMore:
      return "+";
    case PartModifier::kNone:
      break;
  }
  return "";
}

char32_t FirstCodePoint(std::string_view text) {
  size_t pos = 0;
  return text.empty() ? 0 : utf8::Next(text, pos);
}

char32_t LastCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return FirstCodePoint(text.substr(start));
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the pieces to `out` one after another, with no temporary strings.
template <typename... Pieces>
void Append(std::string& out, const Pieces&... pieces) {
  (out.append(pieces), ...);
}

}  // namespace

Result<std::vector<Token>> Tokenize(std::u32string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).Run();
}

Result<std::vector<Part>> ParsePatternString(std::string_view input, const Options& options,
                                             const EncodingCallback& encode) {
  return PatternParser(options, encode).Run(input);
}

// Works on bytes, which suits UTF-8 because the bytes of a multi-byte character are all above 0x7F
// and match no case. "a.b/" becomes "a\.b\/".
std::string EscapeRegexString(std::string_view input) {
  std::string result;
  for (char c : input) {
    switch (c) {
      case '.':
      case '+':
      case '*':
      case '?':
      case '^':
      case '$':
      case '{':
      case '}':
      case '(':
      case ')':
      case '[':
      case ']':
      case '|':
      case '/':
      case '\\':
        result += '\\';
        break;
      default:
        break;
    }
    result += c;
  }
  return result;
}

// Escapes the characters the tokenizer gives a meaning to, so the text reads back as literal. The
// two lists have to change together.
std::string EscapePatternString(std::string_view input) {
  std::string result;
  for (char c : input) {
    switch (c) {
      case '+':
      case '*':
      case '?':
      case ':':
      case '{':
      case '}':
      case '(':
      case ')':
      case '\\':
        result += '\\';
        break;
      default:
        break;
    }
    result += c;
  }
  return result;
}

// Writes one capturing group of its own per entry in names, in the same order, so captures can be
// paired with names by position. Fixed text uses non-capturing groups to keep that pairing. The
// anchors make the expression cover the whole input.
RegexAndNames GenerateRegex(const std::vector<Part>& parts, const Options& options) {
  RegexAndNames out;
  std::string& result = out.regex;
  result = "^";
  for (const Part& part : parts) {
    if (part.type == PartType::kFixedText) {
      if (part.modifier == PartModifier::kNone) {
        result += EscapeRegexString(part.value);
      } else {
        Append(result, "(?:", EscapeRegexString(part.value), ")", ModifierString(part.modifier));
      }
      continue;
    }
    out.names.push_back(part.name);
    std::string regexp_value = part.value;
    if (part.type == PartType::kSegmentWildcard) {
      regexp_value = SegmentWildcardRegexp(options);
    } else if (part.type == PartType::kFullWildcard) {
      regexp_value = kFullWildcardRegexp;
    }
    if (part.prefix.empty() && part.suffix.empty()) {
      if (part.modifier == PartModifier::kNone || part.modifier == PartModifier::kOptional) {
        Append(result, "(", regexp_value, ")", ModifierString(part.modifier));
      } else {
        // The extra outer group captures the whole repeated run; a repeated capture would keep
        // only its last iteration.
        Append(result, "((?:", regexp_value, ")", ModifierString(part.modifier), ")");
      }
      continue;
    }
    if (part.modifier == PartModifier::kNone || part.modifier == PartModifier::kOptional) {
      // The prefix and suffix sit inside the optional group but outside the capture, so "/:id?"
      // can drop the slash together with the value.
      Append(result, "(?:", EscapeRegexString(part.prefix), "(", regexp_value, ")", EscapeRegexString(part.suffix), ")",
             ModifierString(part.modifier));
      continue;
    }
    // Repetitions are joined by suffix plus prefix. For ":p+" with prefix "/", the input "/a/b"
    // matches and captures "a/b": the first prefix and the last suffix stay outside the capture,
    // and the separators between values stay inside.
    Append(result, "(?:", EscapeRegexString(part.prefix), "((?:", regexp_value, ")(?:", EscapeRegexString(part.suffix),
           EscapeRegexString(part.prefix), "(?:", regexp_value, "))*)", EscapeRegexString(part.suffix), ")");
    if (part.modifier == PartModifier::kZeroOrMore) result += "?";
  }
  result += "$";
  return out;
}

// Braces, escapes and written-out expressions are added where the shorter form would parse into
// different parts.
std::string GeneratePatternString(const std::vector<Part>& parts, const Options& options) {
  std::string result;
  for (size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    if (part.type == PartType::kFixedText) {
      if (part.modifier == PartModifier::kNone) {
        result += EscapePatternString(part.value);
        continue;
      }
      result += "{" + EscapePatternString(part.value) + "}" + ModifierString(part.modifier);
      continue;
    }
    // A name that starts with a digit was assigned by AddPart and is not written, since parsing
    // the result numbers the groups again.
    const bool custom_name = part.name.empty() || !IsAsciiDigit(part.name[0]);
    bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    if (!needs_grouping && custom_name && part.type == PartType::kSegmentWildcard &&
        part.modifier == PartModifier::kNone && next != nullptr && next->prefix.empty() && next->suffix.empty()) {
      if (next->type == PartType::kFixedText) {
        // Fixed text "b" after ":a" would read as the name "ab", so the output is "{:a}b".
        needs_grouping = !next->value.empty() && IsValidNameCodePoint(FirstCodePoint(next->value), false);
      } else {
        // An unnamed group is written as an expression or an asterisk, which right after ":a"
        // would be taken as its expression or its modifier.
        needs_grouping = !next->name.empty() && IsAsciiDigit(next->name[0]);
      }
    }
    // Fixed text ending in the prefix character would lend it to this group. A group a with no
    // prefix after the text "/" is therefore written "/{:a}", not "/:a".
    if (!needs_grouping && part.prefix.empty() && previous != nullptr && previous->type == PartType::kFixedText &&
        !previous->value.empty() && !options.prefix.empty() &&
        LastCodePoint(previous->value) == FirstCodePoint(options.prefix)) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += EscapePatternString(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::kRegexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::kSegmentWildcard && !custom_name) {
      result += "(" + SegmentWildcardRegexp(options) + ")";
    } else if (part.type == PartType::kFullWildcard) {
      // After a group without a modifier, a bare asterisk would be read as that group's modifier:
      // "{:a}*" repeats a, while "{:a}(.*)" adds a wildcard. Fixed text, an earlier modifier, an
      // opening brace or a prefix in between removes the ambiguity.
      if (!custom_name && (previous == nullptr || previous->type == PartType::kFixedText ||
                           previous->modifier != PartModifier::kNone || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexp;
        result += ")";
      }
    }
    if (part.type == PartType::kSegmentWildcard && custom_name && !part.suffix.empty() &&
        IsValidNameCodePoint(FirstCodePoint(part.suffix), false)) {
      // The backslash ends the name, so suffix "b" after a is written "{:a\b}" and not "{:ab}".
      // EscapePatternString does not escape name characters, so no second backslash follows.
      result += "\\";
    }
    result += EscapePatternString(part.suffix);
    if (needs_grouping) result += "}";
    result += ModifierString(part.modifier);
  }
  return result;
}

}  // namespace orvane::url::pattern
