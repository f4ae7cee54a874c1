#include "support/json_member_scan.h"

#include <cstdint>
#include <optional>

namespace orvane::json_text {
namespace {

// A cursor over the text; every read checks the end, so truncated text is
// never read past.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  void SkipSpace() {
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  // Consumes `c` when it is next.
  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  bool Next(char c) const { return !AtEnd() && text_[pos_] == c; }

  // Reads a string (the cursor on its opening quote), keeping at most `limit`
  // decoded bytes in `out` (null: keep nothing). False when the text is not a
  // string; `overflow` tells whether more than `limit` bytes were decoded.
  bool ReadString(std::string* out, std::size_t limit, bool& overflow) {
    overflow = false;
    if (!Take('"')) return false;
    while (!AtEnd()) {
      auto c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;  // control characters must be escaped
      if (c != '\\') {
        Keep(out, limit, overflow, static_cast<char>(c));
        continue;
      }
      if (AtEnd()) return false;
      char escape = text_[pos_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          Keep(out, limit, overflow, escape);
          break;
        case 'b':
          Keep(out, limit, overflow, '\b');
          break;
        case 'f':
          Keep(out, limit, overflow, '\f');
          break;
        case 'n':
          Keep(out, limit, overflow, '\n');
          break;
        case 'r':
          Keep(out, limit, overflow, '\r');
          break;
        case 't':
          Keep(out, limit, overflow, '\t');
          break;
        case 'u': {
          std::optional<std::uint32_t> point = CodePoint();
          if (!point) return false;
          KeepUtf8(out, limit, overflow, *point);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  // Skips one value of any kind without decoding it.
  bool SkipValue() {
    if (AtEnd()) return false;
    char c = text_[pos_];
    if (c == '"') {
      bool overflow = false;
      return ReadString(nullptr, 0, overflow);
    }
    if (c == '{' || c == '[') return SkipNested();
    // true, false, null or a number: a run of the characters they are made of.
    std::size_t start = pos_;
    while (!AtEnd()) {
      char d = text_[pos_];
      bool scalar = (d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || d == '+' ||
                    d == '-' || d == '.';
      if (!scalar) break;
      ++pos_;
    }
    return pos_ > start;
  }

 private:
  // The brackets of a nested value are counted, strings skipped whole; the
  // value's own members are not read. Uses no memory however deep it nests.
  bool SkipNested() {
    std::size_t depth = 0;
    while (!AtEnd()) {
      char c = text_[pos_];
      if (c == '"') {
        bool overflow = false;
        if (!ReadString(nullptr, 0, overflow)) return false;
        continue;
      }
      ++pos_;
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return true;
      }
    }
    return false;
  }

  std::optional<std::uint32_t> Hex4() {
    if (text_.size() - pos_ < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_++];
      std::uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
    }
    return value;
  }

  // The code point of a \u escape (the cursor after the `u`): a surrogate pair
  // is one code point; a lone surrogate is refused, as JSON readers do.
  std::optional<std::uint32_t> CodePoint() {
    std::optional<std::uint32_t> unit = Hex4();
    if (!unit) return std::nullopt;
    if (*unit >= 0xDC00 && *unit <= 0xDFFF) return std::nullopt;
    if (*unit < 0xD800 || *unit > 0xDBFF) return unit;
    if (!Take('\\') || !Take('u')) return std::nullopt;
    std::optional<std::uint32_t> low = Hex4();
    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
    return 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
  }

  static void Keep(std::string* out, std::size_t limit, bool& overflow, char c) {
    if (!out) return;
    if (out->size() >= limit) {
      overflow = true;
      return;
    }
    out->push_back(c);
  }

  static void KeepUtf8(std::string* out, std::size_t limit, bool& overflow, std::uint32_t p) {
    if (p < 0x80) {
      Keep(out, limit, overflow, static_cast<char>(p));
    } else if (p < 0x800) {
      Keep(out, limit, overflow, static_cast<char>(0xC0 | (p >> 6)));
      Keep(out, limit, overflow, static_cast<char>(0x80 | (p & 0x3F)));
    } else if (p < 0x10000) {
      Keep(out, limit, overflow, static_cast<char>(0xE0 | (p >> 12)));
      Keep(out, limit, overflow, static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
      Keep(out, limit, overflow, static_cast<char>(0x80 | (p & 0x3F)));
    } else {
      Keep(out, limit, overflow, static_cast<char>(0xF0 | (p >> 18)));
      Keep(out, limit, overflow, static_cast<char>(0x80 | ((p >> 12) & 0x3F)));
      Keep(out, limit, overflow, static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
      Keep(out, limit, overflow, static_cast<char>(0x80 | (p & 0x3F)));
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

MemberScan Unreadable() { return MemberScan{MemberFound::kUnreadable, {}}; }

}  // namespace

MemberScan ScanTopLevelString(std::string_view text, std::string_view name, std::size_t max_value_bytes) {
  Scanner scan(text);
  MemberScan result{MemberFound::kMissing, {}};
  scan.SkipSpace();
  if (!scan.Take('{')) return Unreadable();
  scan.SkipSpace();
  if (!scan.Take('}')) {
    while (true) {
      // A member name is compared after decoding; one byte more than the name
      // is enough to tell a longer name apart.
      std::string member;
      bool longer = false;
      if (!scan.Next('"') || !scan.ReadString(&member, name.size(), longer)) return Unreadable();
      scan.SkipSpace();
      if (!scan.Take(':')) return Unreadable();
      scan.SkipSpace();
      if (!longer && member == name) {
        if (result.found != MemberFound::kMissing) return MemberScan{MemberFound::kRepeated, {}};
        if (scan.Next('"')) {
          bool overflow = false;
          std::string value;
          if (!scan.ReadString(&value, max_value_bytes, overflow)) return Unreadable();
          result = overflow ? MemberScan{MemberFound::kNotAString, {}} : MemberScan{MemberFound::kString, value};
        } else {
          if (!scan.SkipValue()) return Unreadable();
          result = MemberScan{MemberFound::kNotAString, {}};
        }
      } else if (!scan.SkipValue()) {
        return Unreadable();
      }
      scan.SkipSpace();
      if (scan.Take('}')) break;
      if (!scan.Take(',')) return Unreadable();
      scan.SkipSpace();
    }
  }
  scan.SkipSpace();
  if (!scan.AtEnd()) return Unreadable();
  return result;
}

}  // namespace orvane::json_text
