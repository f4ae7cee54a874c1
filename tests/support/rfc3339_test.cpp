/*
 * Pins down which date-time texts Parse accepts, how Format writes them back, and the exact error
 * for each refused form. A round trip goes through DateTime, so the expected text is the normal
 * form and may differ from the input. Refusals compare whole messages, so rewording an error
 * breaks them.
 */
#include "support/rfc3339.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::rfc3339 {
namespace {

struct RoundTrip {
  std::string input;
  std::string written;
};

TEST(Rfc3339Test, ParsesAndWritesBack) {
  // Letters come back in upper case, a zero offset of either sign as Z, and fractions without
  // trailing zeros. Digits after the ninth are cut, not rounded. Second 60 is stored as
  // 59.999999999; 00:59:60+01:00 qualifies because it is 23:59:60 in UTC on the last day of 2016.
  const std::vector<RoundTrip> cases = {
      {"2024-05-01T12:30:00Z", "2024-05-01T12:30:00Z"},
      {"2024-05-01t12:30:00z", "2024-05-01T12:30:00Z"},
      {"2024-05-01T12:30:00+00:00", "2024-05-01T12:30:00Z"},
      {"2024-05-01T12:30:00-00:00", "2024-05-01T12:30:00Z"},
      {"2024-05-01T12:30:00+05:30", "2024-05-01T12:30:00+05:30"},
      {"2024-05-01T12:30:00-08:00", "2024-05-01T12:30:00-08:00"},
      {"2024-05-01T12:30:00.500Z", "2024-05-01T12:30:00.5Z"},
      {"2024-05-01T12:30:00.000Z", "2024-05-01T12:30:00Z"},
      {"2024-05-01T12:30:00.123456789Z", "2024-05-01T12:30:00.123456789Z"},
      {"2024-05-01T12:30:00.1234567891Z", "2024-05-01T12:30:00.123456789Z"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999999999Z"},
      {"2017-01-01T00:59:60+01:00", "2017-01-01T00:59:59.999999999+01:00"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.input);
    // Stops the whole test at the first failing row, since the next step dereferences the result.
    ASSERT_TRUE(parsed.ok()) << c.input << ": " << parsed.message();
    const auto written = Format(*parsed);
    ASSERT_TRUE(written.ok()) << c.input;
    EXPECT_EQ(*written, c.written) << c.input;
  }
}

TEST(Rfc3339Test, KeepsTheOffsetAndFields) {
  const auto parsed = Parse("2024-05-01T12:30:07.25-03:45");
  ASSERT_TRUE(parsed.ok());
  // .25 seconds are 250,000,000 nanoseconds. The minus sign applies to the offset's minutes as
  // well as its hours, which gives -13500 seconds.
  EXPECT_EQ(*parsed, (DateTime{2024, 5, 1, 12, 30, 7, 250'000'000, -(3 * 3600 + 45 * 60)}));
}

struct Refusal {
  std::string input;
  std::string error;
};

TEST(Rfc3339Test, RefusesOtherFormsWithADescription) {
  // The message shows how far parsing got. Month 13 already fails as a component, whereas 29
  // February 2023 reads well and then fails against the length of that month. Second 60 is refused
  // at 12:30 UTC although the round trips accept it at 23:59, and second 61 gets the plain range
  // message.
  const std::vector<Refusal> cases = {
      {"", "the 'year' component could not be parsed"},
      {"24-05-01T12:30:00Z", "the 'year' component could not be parsed"},
      {"2024/05/01T12:30:00Z", "a character literal was not valid"},
      {"2024-13-01T12:30:00Z", "the 'month' component could not be parsed"},
      {"2024-00-01T12:30:00Z", "the 'month' component could not be parsed"},
      {"2024-05-1T12:30:00Z", "the 'day' component could not be parsed"},
      {"2024-05-01 12:30:00Z", "a character literal was not valid"},
      {"2024-05-01", "a character literal was not valid"},
      {"2024-05-01T12:30Z", "a character literal was not valid"},
      {"2024-05-01T12:30:00", "the 'offset hour' component could not be parsed"},
      {"2024-05-01T12:30:00.Z", "the 'subsecond' component could not be parsed"},
      {"2024-05-01T12:30:00+0530", "a character literal was not valid"},
      {"2024-05-01T12:30:00+24:00", "the 'offset hour' component could not be parsed"},
      {"2024-05-01T12:30:00+05:60", "minutes must be in the range -59..=59"},
      {"2024-05-01T12:30:00Z ", "unexpected trailing characters; the end of input was expected"},
      {"2023-02-29T00:00:00Z", "day must be in the range 1..=28, given values of other parameters"},
      {"2024-04-31T00:00:00Z", "day must be in the range 1..=30, given values of other parameters"},
      {"2024-05-00T00:00:00Z", "day must be in the range 1..=31, given values of other parameters"},
      {"2024-05-01T24:00:00Z", "hour must be in the range 0..=23"},
      {"2024-05-01T12:60:00Z", "minute must be in the range 0..=59"},
      {"2024-05-01T12:30:61Z", "second must be in the range 0..=59"},
      {"2024-05-01T12:30:60Z", "second must be in the range 0..=59, given values of other parameters"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.input);
    ASSERT_FALSE(parsed.ok()) << c.input;
    EXPECT_EQ(parsed.message(), c.error) << c.input;
  }
}

TEST(Rfc3339Test, WritingFailsForValuesOutsideTheForm) {
  DateTime value;
  // RFC 3339 has exactly four digits for the year, so 10000 cannot be written.
  value.year = 10000;
  EXPECT_FALSE(Format(value).ok());
  // A writable year is put back so that the offset alone causes the second failure.
  value.year = 2024;
  value.offset_seconds = 30;  // offsets with seconds have no RFC 3339 form
  EXPECT_FALSE(Format(value).ok());
}

}  // namespace
}  // namespace orvane::rfc3339
