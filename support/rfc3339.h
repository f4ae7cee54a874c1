#pragma once
// RFC 3339 date-times with a UTC offset: parsing and writing.
//
// Parsing accepts `YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)`, with `t`
// and `z` also accepted in lower case. The fraction keeps nanoseconds (digits
// beyond the ninth are read and dropped). A second of 60 is accepted only as a
// leap second, at 23:59:60 UTC on the last day of a month, and is held as
// 23:59:59.999999999 local time. Failures carry a description such as
// "the 'month' component could not be parsed" or
// "day must be in the range 1..=30, given values of other parameters".
//
// Writing gives the date, `T`, the time to the second, a fraction only when it
// is not zero (trailing zeros dropped), then `Z` for a zero offset or the sign,
// two-digit hours, a colon and two-digit minutes.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::rfc3339 {

struct DateTime {
  int year = 1970;               // 0..9999
  int month = 1;                 // 1..12
  int day = 1;                   // 1..days of the month
  int hour = 0;                  // 0..23
  int minute = 0;                // 0..59
  int second = 0;                // 0..59
  std::uint32_t nanosecond = 0;  // 0..999'999'999
  int offset_seconds = 0;        // east of UTC; whole minutes when parsed

  bool operator==(const DateTime&) const = default;
};

Result<DateTime> Parse(std::string_view text);

// Fails when the value cannot be written in RFC 3339 form (a year outside
// 0..9999, an offset with seconds or of a day or more, a field out of range).
Result<std::string> Format(const DateTime& value);

}  // namespace orvane::rfc3339
