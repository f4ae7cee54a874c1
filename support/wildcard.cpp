#include "support/wildcard.h"

#include "support/utf8.h"

namespace orvane::wildcard {

bool Pattern::Token::Accepts(char32_t cp) const {
  switch (kind) {
    case Kind::kLiteral:
      return cp == literal;
    case Kind::kAnyOne:
      return true;
    case Kind::kSet: {
      bool in = false;
      for (const auto& [low, high] : ranges) in = in || (cp >= low && cp <= high);
      return in != negated;
    }
    case Kind::kAnyRun:
      break;
  }
  return false;
}

Result<Pattern> Pattern::Compile(std::string_view pattern) {
  const std::string text = utf8::IsValid(pattern) ? std::string(pattern) : utf8::Repair(pattern);
  std::vector<char32_t> cps;
  for (size_t pos = 0; pos < text.size();) cps.push_back(utf8::Next(text, pos));

  Pattern compiled;
  compiled.pattern_ = text;
  for (size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (c == '*') {
      // Consecutive stars match the same as one.
      if (compiled.tokens_.empty() || compiled.tokens_.back().kind != Token::Kind::kAnyRun) {
        compiled.tokens_.push_back(Token{Token::Kind::kAnyRun});
      }
    } else if (c == '?') {
      compiled.tokens_.push_back(Token{Token::Kind::kAnyOne});
    } else if (c == '[') {
      Token set{Token::Kind::kSet};
      size_t j = i + 1;
      if (j < cps.size() && cps[j] == '!') {
        set.negated = true;
        ++j;
      }
      const size_t first = j;
      bool closed = false;
      while (j < cps.size()) {
        if (cps[j] == ']' && j != first) {
          closed = true;
          break;
        }
        const char32_t low = cps[j];
        if (j + 2 < cps.size() && cps[j + 1] == '-' && cps[j + 2] != ']') {
          const char32_t high = cps[j + 2];
          if (high < low) return Error("invalid range in wildcard pattern");
          set.ranges.emplace_back(low, high);
          j += 3;
        } else {
          set.ranges.emplace_back(low, low);
          ++j;
        }
      }
      if (!closed) return Error("unclosed [ in wildcard pattern");
      compiled.tokens_.push_back(std::move(set));
      i = j;
    } else {
      Token literal{Token::Kind::kLiteral};
      literal.literal = c;
      compiled.tokens_.push_back(std::move(literal));
    }
  }
  return compiled;
}

bool Pattern::Matches(std::string_view text) const {
  std::vector<char32_t> cps;
  cps.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) cps.push_back(utf8::Next(text, pos));

  // Greedy matching that backtracks only to the most recent star: each star
  // retries by absorbing one more character, which is enough because a later
  // star can absorb anything an earlier one could.
  size_t t = 0, c = 0;
  size_t star = std::string::npos, star_c = 0;
  while (c < cps.size()) {
    if (t < tokens_.size() && tokens_[t].kind == Token::Kind::kAnyRun) {
      star = t++;
      star_c = c;
    } else if (t < tokens_.size() && tokens_[t].Accepts(cps[c])) {
      ++t;
      ++c;
    } else if (star != std::string::npos) {
      t = star + 1;
      c = ++star_c;
    } else {
      return false;
    }
  }
  while (t < tokens_.size() && tokens_[t].kind == Token::Kind::kAnyRun) ++t;
  return t == tokens_.size();
}

}  // namespace orvane::wildcard
