/*
 * Parses, writes and orders semantic versions. Parsing hands one shrinking view of the text to
 * small readers, each of which takes its part off the front or returns an error naming the
 * position where it failed. Ordering compares the three numbers, then the pre-release, and the
 * full order adds build metadata as a last step. Both kinds of identifier list go through the same
 * pairwise comparison, which differs only in how it treats leading zeros.
 */
#include "support/semver.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "support/utf8.h"

namespace orvane::semver {
namespace {

// Where in the version text a fault was found; named in the error texts.
enum class Position { kMajor, kMinor, kPatch, kPre, kBuild };

const char* PositionName(Position position) {
  switch (position) {
    case Position::kMajor:
      return "major version number";
    case Position::kMinor:
      return "minor version number";
    case Position::kPatch:
      return "patch version number";
    case Position::kPre:
      return "pre-release identifier";
    case Position::kBuild:
      return "build metadata";
  }
  return "";
}

// The character starting `text` (UTF-8), quoted the way error texts show it:
// 'x', '\n', '\0', '\'' or '\u{7f}' for other control characters; a byte
// that does not start well-formed UTF-8 shows as U+FFFD.
std::string QuotedFirstChar(std::string_view text) {
  std::size_t end = 0;
  const char32_t code = utf8::Next(text, end);
  std::string out = "'";
  switch (code) {
    case 0:
      out += "\\0";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\'':
      out += "\\'";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(code));
        out += buffer;
      } else {
        utf8::Append(out, code);
      }
  }
  out += "'";
  return out;
}

Error Fault(std::string text) { return Error(std::move(text)); }

Error UnexpectedEnd(Position p) {
  return Fault(std::string("unexpected end of input while parsing ") + PositionName(p));
}
// For a part that has not begun: "1.x" reports 'x' while parsing the minor version number.
Error UnexpectedChar(Position p, std::string_view rest) {
  return Fault("unexpected character " + QuotedFirstChar(rest) + " while parsing " + PositionName(p));
}
// For a part already read: "1x" reports 'x' after the major version number.
Error UnexpectedCharAfter(Position p, std::string_view rest) {
  return Fault("unexpected character " + QuotedFirstChar(rest) + " after " + PositionName(p));
}
Error LeadingZero(Position p) { return Fault(std::string("invalid leading zero in ") + PositionName(p)); }
Error Overflow(Position p) { return Fault(std::string("value of ") + PositionName(p) + " exceeds u64::MAX"); }
Error EmptySegment(Position p) { return Fault(std::string("empty identifier segment in ") + PositionName(p)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; }

// Reads a number at the start of `text`, advancing it.
Result<std::uint64_t> ReadNumber(std::string_view& text, Position position) {
  std::size_t length = 0;
  std::uint64_t value = 0;
  while (length < text.size() && IsDigit(text[length])) {
    // A value still 0 after at least one digit means that the number began with 0, so "0" is
    // accepted and "01" is not.
    if (value == 0 && length > 0) return LeadingZero(position);
    const std::uint64_t digit = static_cast<std::uint64_t>(text[length] - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With
    // 1844674407370955161 read so far, a next digit of 5 gives exactly UINT64_MAX and passes; a 6
    // lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return Overflow(position);
    value = value * 10 + digit;
    ++length;
  }
  if (length == 0) {
    if (text.empty()) return UnexpectedEnd(position);
    return UnexpectedChar(position, text);
  }
  // The view moves only on success, so an error text can still quote the character at fault.
  text.remove_prefix(length);
  return value;
}

// `position` is the number just read, not the one that should follow the dot: "1" alone ends while
// parsing the major version number.
Status ReadDot(std::string_view& text, Position position) {
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    return Ok();
  }
  if (text.empty()) return UnexpectedEnd(position);
  return UnexpectedCharAfter(position, text);
}

// Reads dot-separated identifiers at the start of `text`, advancing it. Stops at
// the first character that cannot belong to an identifier.
Result<std::string> ReadIdentifiers(std::string_view& text, Position position) {
  // `accumulated` counts the characters of finished identifiers and their dots, `segment` those of
  // the current identifier. For "rc.1+5" they reach 3 and 1 at the "+", so "rc.1" is taken and
  // "+5" is left in `text`.
  std::size_t accumulated = 0;
  std::size_t segment = 0;
  bool has_non_digit = false;
  while (true) {
    const std::size_t at = accumulated + segment;
    const bool more = at < text.size();
    const char c = more ? text[at] : '\0';
    if (more && IsIdentifierChar(c)) {
      if (!IsDigit(c)) has_non_digit = true;
      ++segment;
      continue;
    }
    const bool dot = more && c == '.';
    // An identifier of no length is an error beside a dot, as in "a..b", ".a" or "a.".
    if (segment == 0) {
      if (accumulated == 0 && !dot) break;  // nothing at all: the caller decides
      return EmptySegment(position);
    }
    // Applies to purely numeric pre-release identifiers only: "-01" is refused, while "-0", "-0a"
    // and the build metadata "+01" are accepted.
    if (position == Position::kPre && segment > 1 && !has_non_digit && text[accumulated] == '0') {
      return LeadingZero(position);
    }
    accumulated += segment;
    if (!dot) break;
    accumulated += 1;
    segment = 0;
    has_non_digit = false;
  }
  std::string identifiers(text.substr(0, accumulated));
  text.remove_prefix(accumulated);
  // Reached when nothing usable follows the "-" or "+", as in "1.0.0-".
  if (identifiers.empty()) return EmptySegment(position);
  return identifiers;
}

std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  // Absent metadata must give no identifiers, not one empty identifier; this is what ranks it
  // below any metadata that is present.
  if (text.empty()) return parts;
  while (true) {
    const std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

std::strong_ordering CompareText(std::string_view a, std::string_view b) {
  // Plain byte order, so upper case sorts before lower case: "RC" comes before "alpha".
  const int c = a.compare(b);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// Numeric identifiers by value, whatever their length: fewer significant digits
// is smaller, then digit by digit.
std::strong_ordering CompareNumeric(std::string_view a, std::string_view b) {
  // Drops leading zeros; "0" and "00" both become empty and so compare as equal.
  const auto significant = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
  };
  const std::string_view sa = significant(a);
  const std::string_view sb = significant(b);
  // Working on the digits avoids converting to an integer, which a long identifier would overflow.
  // "9" is below "10" by length alone.
  if (sa.size() != sb.size()) return sa.size() <=> sb.size();
  return CompareText(sa, sb);
}

// How two numbers that differ only in leading zeros compare: as equal (in
// precedence), or the shorter first (build metadata, which orders totally).
enum class LeadingZeros { kIgnored, kShorterFirst };

// Dot-separated identifiers, pair by pair: a number ranks below any other
// identifier, numbers compare by value and others as text; when every pair is
// equal, the side with fewer identifiers is smaller.
std::strong_ordering CompareIdentifiers(std::string_view a, std::string_view b, LeadingZeros zeros) {
  const auto left = Split(a);
  const auto right = Split(b);
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    const bool ln = AllDigits(left[i]);
    const bool rn = AllDigits(right[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (ln && rn) {
      order = CompareNumeric(left[i], right[i]);
      // "1" and "01" have the same value, so here the lengths 1 and 2 put "1" first.
      if (order == 0 && zeros == LeadingZeros::kShorterFirst) order = left[i].size() <=> right[i].size();
    } else if (ln != rn) {
      // In "alpha.1" against "alpha.beta" the first pair is equal and the second sets a number
      // against text, so "alpha.1" is smaller.
      order = ln ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = CompareText(left[i], right[i]);
    }
    if (order != 0) return order;
  }
  return left.size() <=> right.size();
}

std::strong_ordering ComparePre(std::string_view a, std::string_view b) {
  // Handled apart because the pairwise comparison would put the side with no identifiers first,
  // ranking "1.0.0" below "1.0.0-rc".
  if (a.empty() || b.empty()) {
    // No pre-release ranks above any pre-release.
    if (a.empty() && b.empty()) return std::strong_ordering::equal;
    return a.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  return CompareIdentifiers(a, b, LeadingZeros::kIgnored);
}

}  // namespace

Result<Version> Version::Parse(std::string_view text) {
  if (text.empty()) return Fault("empty string, expected a semver version");
  Version version;
  // Names the part being read and is updated before each new part, so that the final check can
  // also say what the leftover text follows.
  Position position = Position::kMajor;
  ORVANE_ASSIGN_OR_RETURN(version.major, ReadNumber(text, position));
  ORVANE_RETURN_IF_ERROR(ReadDot(text, position));
  position = Position::kMinor;
  ORVANE_ASSIGN_OR_RETURN(version.minor, ReadNumber(text, position));
  ORVANE_RETURN_IF_ERROR(ReadDot(text, position));
  position = Position::kPatch;
  ORVANE_ASSIGN_OR_RETURN(version.patch, ReadNumber(text, position));
  if (!text.empty() && text.front() == '-') {
    text.remove_prefix(1);
    position = Position::kPre;
    // The macro expands to several statements, so the braces of this `if` are needed.
    ORVANE_ASSIGN_OR_RETURN(version.pre, ReadIdentifiers(text, position));
  }
  // Build metadata is looked for last. In "1.0.0+a-b" the "-" belongs to the metadata, as the
  // pre-release test has already seen a "+" and passed.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    position = Position::kBuild;
    ORVANE_ASSIGN_OR_RETURN(version.build, ReadIdentifiers(text, position));
  }
  if (!text.empty()) return UnexpectedCharAfter(position, text);
  return version;
}

// An empty `pre` or `build` means the part is absent; Parse never stores an empty one for a "-" or
// "+" that was present. Leading zeros in numbers are refused there, so a parsed version is written
// back exactly as it was read.
std::string Version::ToString() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + pre;
  if (!build.empty()) out += "+" + build;
  return out;
}

// Leaves build metadata out, so "1.0.0+1" and "1.0.0+2" are equal here although operator<=> orders
// them.
std::strong_ordering ComparePrecedence(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major <=> b.major;
  if (a.minor != b.minor) return a.minor <=> b.minor;
  if (a.patch != b.patch) return a.patch <=> b.patch;
  return ComparePre(a.pre, b.pre);
}

std::strong_ordering CompareBuildMetadata(std::string_view a, std::string_view b) {
  return CompareIdentifiers(a, b, LeadingZeros::kShorterFirst);
}

// Metadata only breaks ties: "1.0.0" comes before "1.0.0+1", and both come before "1.0.1".
std::strong_ordering Version::operator<=>(const Version& other) const {
  const std::strong_ordering order = ComparePrecedence(*this, other);
  if (order != 0) return order;
  return CompareBuildMetadata(build, other.build);
}

}  // namespace orvane::semver
