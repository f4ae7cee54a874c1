/*
 * Parses a Content-Type value in one pass from left to right. A cursor over the caller's text
 * hands out tokens, single characters and quoted strings; the parser assembles them into type,
 * subtype and parameters and gives up at the first piece that does not fit. Tokens are views into
 * that text and are copied before being stored.
 */
#include "support/media_type_syntax.h"

#include "support/ascii.h"

namespace orvane::media_type {
namespace {

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

// Line breaks do not count, so "text/html\n" is refused.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string Lower(std::string_view s) { return ascii::Lower(s); }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ == text_.size(); }
  bool Take(char c) {
    if (done() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  void SkipSpace() {
    while (!done() && IsSpace(text_[pos_])) ++pos_;
  }
  // Gives an empty view, without moving, when the next character cannot be in a token; each caller
  // treats that as a syntax error.
  std::string_view Token() {
    std::size_t start = pos_;
    while (!done() && IsTokenChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // A quoted string after its opening quote; backslash escapes one character.
  std::optional<std::string> QuotedRest() {
    std::string out;
    while (!done()) {
      char c = text_[pos_++];
      if (c == '"') return out;
      if (c == '\\') {
        if (done()) return std::nullopt;
        c = text_[pos_++];
      }
      auto u = static_cast<unsigned char>(c);
      // Checked after unescaping, so a backslash cannot bring in a control character. Bytes from
      // 0x80 up pass unchanged.
      if (u != '\t' && (u < 0x20 || u == 0x7F)) return std::nullopt;
      out += c;
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<MediaType> ParseMediaType(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  Reader r(text);
  MediaType media;
  std::string_view type = r.Token();
  if (type.empty() || !r.Take('/')) return std::nullopt;
  std::string_view subtype = r.Token();
  if (subtype.empty()) return std::nullopt;
  media.type = Lower(type);
  media.subtype = Lower(subtype);
  for (;;) {
    r.SkipSpace();
    if (r.done()) return media;
    if (!r.Take(';')) return std::nullopt;
    r.SkipSpace();
    if (r.done()) return media;  // a trailing ";" is tolerated
    std::string_view name = r.Token();
    if (name.empty() || !r.Take('=')) return std::nullopt;
    std::string value;
    // A quoted value may be empty (`a=""`), a bare one may not (`a=`).
    if (r.Take('"')) {
      auto quoted = r.QuotedRest();
      if (!quoted) return std::nullopt;
      value = std::move(*quoted);
    } else {
      std::string_view token = r.Token();
      if (token.empty()) return std::nullopt;
      value = std::string(token);
    }
    // Repeated names are all kept, in the order written; values keep their case.
    media.parameters.emplace_back(Lower(name), std::move(value));
  }
}

}  // namespace orvane::media_type
