#pragma once
// Pattern strings of URL patterns: the tokenizer, the parser that turns a
// pattern string into a part list, and the two generators that turn a part
// list back into a regular expression (JavaScript syntax) and into the
// normalised pattern string.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace orvane::url::pattern {

enum class TokenType {
  kOpen,
  kClose,
  kRegexp,
  kName,
  kChar,
  kEscapedChar,
  kOtherModifier,
  kAsterisk,
  kEnd,
  kInvalidChar
};

struct Token {
  TokenType type = TokenType::kInvalidChar;
  size_t index = 0;   // code point index of the token's first code point
  std::string value;  // UTF-8
};

enum class TokenizePolicy { kStrict, kLenient };

// Fails (strict policy only) with "invalid pattern: " and the reason.
Result<std::vector<Token>> Tokenize(std::u32string_view input, TokenizePolicy policy);

enum class PartType { kFixedText, kRegexp, kSegmentWildcard, kFullWildcard };
enum class PartModifier { kNone, kOptional, kZeroOrMore, kOneOrMore };

struct Part {
  PartType type = PartType::kFixedText;
  std::string value;
  PartModifier modifier = PartModifier::kNone;
  std::string name;
  std::string prefix;
  std::string suffix;
};

struct Options {
  std::string delimiter;  // one ASCII code point or empty
  std::string prefix;     // one ASCII code point or empty
  bool ignore_case = false;
};

// Validates and encodes a piece of fixed text of a pattern string.
using EncodingCallback = std::function<Result<std::string>(std::string_view)>;

Result<std::vector<Part>> ParsePatternString(std::string_view input, const Options& options,
                                             const EncodingCallback& encode);

struct RegexAndNames {
  std::string regex;  // JavaScript syntax, anchored with ^ and $
  std::vector<std::string> names;
};
RegexAndNames GenerateRegex(const std::vector<Part>& parts, const Options& options);
std::string GeneratePatternString(const std::vector<Part>& parts, const Options& options);

std::string EscapeRegexString(std::string_view input);
std::string EscapePatternString(std::string_view input);
bool IsValidNameCodePoint(char32_t cp, bool first);

std::u32string ToCodePoints(std::string_view utf8_text);
std::string ToUtf8(std::u32string_view code_points);

}  // namespace orvane::url::pattern
