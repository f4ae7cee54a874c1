/*
 * Converts between RFC 3339 text and a date-time held as local fields plus an offset in seconds.
 * Parsing moves a cursor once from left to right, so the first syntax fault met decides the error;
 * the ranges of day, hour, minute and second are checked only after the whole text has been read.
 * Writing checks every field again, since a value may have been filled in by hand, and then builds
 * the text piece by piece. Both directions share the calendar helpers, which need a month already
 * known to be 1 to 12.
 */
#include "support/rfc3339.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace orvane::rfc3339 {
namespace {

// 2024 and 2000 are leap years; 1900 is not, because it divides by 100 but not by 400.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` indexes the table directly, so callers check it or wrap it into 1 to 12 first.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

Error Component(const char* name) { return Error(std::string("the '") + name + "' component could not be parsed"); }
Error InvalidLiteral() { return Error("a character literal was not valid"); }
Error Range(const char* name, long long minimum, long long maximum, bool conditional) {
  std::string text =
      std::string(name) + " must be in the range " + std::to_string(minimum) + "..=" + std::to_string(maximum);
  if (conditional) text += ", given values of other parameters";
  return Error(std::move(text));
}

// A cursor over the input with the small readers the grammar needs.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads exactly `count` digits: "2024" builds up as 2, 20, 202, 2024. On failure nothing is
  // consumed. The counts used here are four or less, so `value` cannot overflow.
  std::optional<int> Digits(std::size_t count) {
    if (text_.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    text_.remove_prefix(count);
    return value;
  }
  std::optional<int> Digit() { return Digits(1); }

  // Consumes `c` (or its lower-case form when `any_case`) if it comes next.
  bool Literal(char c, bool any_case = false) {
    if (text_.empty()) return false;
    const char next = text_.front();
    // The lower-case form is only right for an upper-case `c`: 'T' - 'A' + 'a' is 't'.
    if (next == c || (any_case && next == c - 'A' + 'a')) {
      text_.remove_prefix(1);
      return true;
    }
    return false;
  }

  std::optional<char> Sign() {
    if (!text_.empty() && (text_.front() == '+' || text_.front() == '-')) {
      const char c = text_.front();
      text_.remove_prefix(1);
      return c;
    }
    return std::nullopt;
  }

  bool AtEnd() const { return text_.empty(); }

 private:
  std::string_view text_;
};

constexpr long long kMinutesPerDay = 24LL * 60;

// Moves a local date-time by `-offset_seconds` to UTC, field by field, only far
// enough to tell whether it is the last second of a UTC month.
bool IsLastSecondOfUtcMonth(const DateTime& local) {
  // Seconds play no part, so the caller must ask only about a second of 60. For 18:59 at -05:00
  // this gives 1139 + 300 = 1439, the last minute of the same UTC day.
  long long minutes = local.hour * 60LL + local.minute - local.offset_seconds / 60;
  int year = local.year;
  int month = local.month;
  int day = local.day;
  // 2017-01-01T00:59 at +01:00 gives -1, which becomes 1439 while the date steps back to
  // 2016-12-31. An offset shorter than a day needs at most one pass of either loop.
  while (minutes < 0) {
    minutes += kMinutesPerDay;
    if (--day == 0) {
      if (--month == 0) {
        month = 12;
        --year;
      }
      day = DaysInMonth(year, month);
    }
  }
  while (minutes >= kMinutesPerDay) {
    minutes -= kMinutesPerDay;
    if (++day > DaysInMonth(year, month)) {
      day = 1;
      if (++month == 13) {
        month = 1;
        ++year;
      }
    }
  }
  return minutes == kMinutesPerDay - 1 && day == DaysInMonth(year, month);
}

}  // namespace

Result<DateTime> Parse(std::string_view text) {
  Reader in(text);
  DateTime value;

  auto year = in.Digits(4);
  if (!year) return Component("year");
  if (!in.Literal('-')) return InvalidLiteral();
  auto month = in.Digits(2);
  // Checked at once, unlike the day, because DaysInMonth below relies on it.
  if (!month || *month < 1 || *month > 12) return Component("month");
  if (!in.Literal('-')) return InvalidLiteral();
  auto day = in.Digits(2);
  if (!day) return Component("day");
  if (!in.Literal('T', true)) return InvalidLiteral();
  auto hour = in.Digits(2);
  if (!hour) return Component("hour");
  if (!in.Literal(':')) return InvalidLiteral();
  auto minute = in.Digits(2);
  if (!minute) return Component("minute");
  if (!in.Literal(':')) return InvalidLiteral();
  auto second = in.Digits(2);
  if (!second) return Component("second");

  std::uint32_t nanosecond = 0;
  if (in.Literal('.')) {
    auto digit = in.Digit();
    if (!digit) return Component("subsecond");
    // ".25" gives 2 * 100,000,000 + 5 * 10,000,000 = 250,000,000. After the ninth digit `scale`
    // falls to 0, so further digits are consumed but add nothing.
    std::uint32_t scale = 100'000'000;
    nanosecond = static_cast<std::uint32_t>(*digit) * scale;
    while ((digit = in.Digit())) {
      scale /= 10;
      nanosecond += static_cast<std::uint32_t>(*digit) * scale;
    }
  }

  int offset_seconds = 0;
  if (!in.Literal('Z', true)) {
    const auto sign = in.Sign();
    if (!sign) return Component("offset hour");
    auto offset_hour = in.Digits(2);
    if (!offset_hour || *offset_hour > 23) return Component("offset hour");
    if (!in.Literal(':')) return InvalidLiteral();
    auto offset_minute = in.Digits(2);
    if (!offset_minute) return Component("offset minute");
    if (*offset_minute > 59) {
      return Range("minutes", -59, 59, false);
    }
    // "-05:30" gives (5 * 60 + 30) * 60 = 19800, then -19800. Both "+00:00" and "-00:00" end as 0,
    // the same as "Z".
    offset_seconds = (*offset_hour * 60 + *offset_minute) * 60;
    if (*sign == '-') offset_seconds = -offset_seconds;
  }
  if (!in.AtEnd()) return Error("unexpected trailing characters; the end of input was expected");

  // The limit depends on year and month: 2023-02-30 is refused with 1..=28, 2024-02-30 with
  // 1..=29.
  if (*day < 1 || *day > DaysInMonth(*year, *month)) {
    return Range("day", 1, DaysInMonth(*year, *month), true);
  }
  if (*hour > 23) return Range("hour", 0, 23, false);
  if (*minute > 59) return Range("minute", 0, 59, false);

  value.year = *year;
  value.month = *month;
  value.day = *day;
  value.hour = *hour;
  value.minute = *minute;
  value.second = *second;
  value.nanosecond = nanosecond;
  value.offset_seconds = offset_seconds;

  if (*second == 60) {
    // A leap second is held as the last representable instant before it.
    value.second = 59;
    // This replaces any fraction the text gave, so 23:59:60.5 is held as 23:59:59.999999999.
    value.nanosecond = 999'999'999;
    if (!IsLastSecondOfUtcMonth(value)) {
      return Range("second", 0, 59, true);
    }
  } else if (*second > 59) {
    return Range("second", 0, 59, false);
  }
  return value;
}

Result<std::string> Format(const DateTime& value) {
  if (value.year < 0 || value.year > 9999) return Component("year");
  if (value.month < 1 || value.month > 12) return Component("month");
  if (value.day < 1 || value.day > DaysInMonth(value.year, value.month)) return Component("day");
  if (value.hour < 0 || value.hour > 23) return Component("hour");
  if (value.minute < 0 || value.minute > 59) return Component("minute");
  if (value.second < 0 || value.second > 59) return Component("second");
  if (value.nanosecond > 999'999'999) return Component("subsecond");
  // The remainder test comes first, so an offset with odd seconds is refused before its size
  // matters.
  if (value.offset_seconds % 60 != 0 || std::abs(value.offset_seconds) >= 24 * 3600) {
    return Component("offset second");
  }

  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", value.year, value.month, value.day, value.hour,
                value.minute, value.second);
  std::string out = buffer;
  if (value.nanosecond != 0) {
    std::snprintf(buffer, sizeof buffer, "%09u", static_cast<unsigned>(value.nanosecond));
    std::string fraction = buffer;
    // The nine-digit padding keeps leading zeros: 5,000,000 becomes "005000000" and then "005". A
    // non-zero digit exists here, so the search cannot fail.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += "." + fraction;
  }
  if (value.offset_seconds == 0) {
    out += "Z";
  } else {
    // The sign is written separately, so the division works on a positive number: -19800 gives 330
    // minutes, hence "-05:30".
    const int total_minutes = std::abs(value.offset_seconds) / 60;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", value.offset_seconds < 0 ? '-' : '+', total_minutes / 60,
                  total_minutes % 60);
    out += buffer;
  }
  return out;
}

}  // namespace orvane::rfc3339
