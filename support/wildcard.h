#pragma once
// Shell-style wildcard patterns for window and web view labels: "*" matches
// any run of characters (including none), "?" exactly one character, "[...]"
// one character of the set (single characters and ranges such as "a-z"), and
// "[!...]" one character not in it. A "]" right after "[" or "[!" is a member.
// Every other character matches itself. Matching is case-sensitive, by code
// point, and always covers the whole text.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace orvane::wildcard {

class Pattern {
 public:
  // Fails with "unclosed [ in wildcard pattern" or "invalid range in wildcard pattern".
  static Result<Pattern> Compile(std::string_view pattern);

  bool Matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Token {
    enum class Kind { kLiteral, kAnyOne, kAnyRun, kSet };
    explicit Token(Kind k) : kind(k) {}
    Kind kind;
    char32_t literal = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive
    bool Accepts(char32_t cp) const;
  };

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace orvane::wildcard
