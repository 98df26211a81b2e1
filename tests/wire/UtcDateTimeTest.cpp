/*
 * Checks the UTC time type, which counts ticks of 100 nanoseconds from the start of year 1 to the
 * end of year 9999. Text in several ISO 8601 forms is parsed into ticks, offsets are converted to
 * UTC, and writing uses one form with seven fraction digits. Creating a time out of range gives
 * nothing, while arithmetic stops at the nearer end.
 */
#include <gtest/gtest.h>

#include "wire/UtcDateTime.h"

using wire::UtcDateTime;

TEST(UtcDateTime, WritesSevenFractionDigitsAndReadsBackToTheTick) {
  EXPECT_EQ(UtcDateTime().ToIso8601(), "0001-01-01T00:00:00.0000000Z");
  EXPECT_EQ(UtcDateTime::MaxValue().ToIso8601(), "9999-12-31T23:59:59.9999999Z");
  // The final argument is the fraction in ticks, so 1234567 becomes .1234567; 29 February is valid
  // because 2024 is a leap year.
  auto t = UtcDateTime::FromCivil(2024, 2, 29, 13, 5, 9, 1234567);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ToIso8601(), "2024-02-29T13:05:09.1234567Z");
  for (std::int64_t ticks : {std::int64_t{0}, std::int64_t{1}, t->Ticks(), UtcDateTime::kUnixEpochTicks,
                             UtcDateTime::kMaxTicks, std::int64_t{638400000000000001}}) {
    // The result is dereferenced unchecked, so the listed ticks must lie between 0 and kMaxTicks.
    auto time = *UtcDateTime::FromTicks(ticks);
    EXPECT_EQ(UtcDateTime::Parse(time.ToIso8601())->Ticks(), ticks) << time.ToIso8601();
  }
  EXPECT_EQ(UtcDateTime::FromSystemClock(std::chrono::system_clock::time_point{}).ToIso8601(),
            "1970-01-01T00:00:00.0000000Z");
}

TEST(UtcDateTime, ReadsTheIso8601Forms) {
  struct Case { const char* in; const char* utc; };
  // An offset is subtracted to reach UTC: 12:20 at +02:00 is 10:20, 00:20 at -05:30 is 05:50, and
  // 01:00 at +0200 falls back to 29 February. Fraction digits past the seventh are cut off, not
  // rounded: .123456789 gives .1234567, where rounding would end in 8.
  for (Case c : {Case{"2024-03-01T10:20:30Z", "2024-03-01T10:20:30.0000000Z"},
                 Case{"2024-03-01T10:20:30", "2024-03-01T10:20:30.0000000Z"},  // no zone: UTC
                 Case{"2024-03-01T10:20:30.5Z", "2024-03-01T10:20:30.5000000Z"},
                 Case{"2024-03-01T10:20:30.123456789Z", "2024-03-01T10:20:30.1234567Z"},
                 Case{"2024-03-01T10:20:30,25Z", "2024-03-01T10:20:30.2500000Z"},
                 Case{"2024-03-01T12:20:30+02:00", "2024-03-01T10:20:30.0000000Z"},
                 Case{"2024-03-01T00:20:30-05:30", "2024-03-01T05:50:30.0000000Z"},
                 Case{"2024-03-01T01:00:00+0200", "2024-02-29T23:00:00.0000000Z"},
                 Case{"2024-03-01T01:00:00+02", "2024-02-29T23:00:00.0000000Z"},
                 Case{"2024-03-01 10:20:30z", "2024-03-01T10:20:30.0000000Z"},
                 Case{"2024-03-01T10:20", "2024-03-01T10:20:00.0000000Z"},
                 Case{"20240301T102030Z", "2024-03-01T10:20:30.0000000Z"},
                 Case{"2024-03-01", "2024-03-01T00:00:00.0000000Z"},
                 Case{"0001-01-01T00:00:00.0000000Z", "0001-01-01T00:00:00.0000000Z"}}) {
    auto t = UtcDateTime::Parse(c.in);
    ASSERT_TRUE(t) << c.in;
    EXPECT_EQ(t->ToIso8601(), c.utc) << c.in;
  }
}

TEST(UtcDateTime, RefusesMalformedAndOutOfRangeTimes) {
  // The two cases at the ends of the range are well formed, but converting their offsets moves
  // them an hour before the first or past the last representable time.
  for (const char* bad : {"", "2024", "2024-13-01", "2023-02-29", "2024-04-31", "2024-03-01T24:00:00Z",
                          "2024-03-01T10:60:00Z", "2024-03-01T10:20:61Z", "2024-03-01T10:20:30.Z", "2024-03-01T10:20:30Q",
                          "2024-03-01T10:20:30+25:00", "0001-01-01T00:00:00+01:00", "9999-12-31T23:59:59-01:00",
                          "2024-03-01T10:20:30Z ", "0000-01-01", "yesterday"}) {
    EXPECT_FALSE(UtcDateTime::Parse(bad)) << bad;
  }
  EXPECT_FALSE(UtcDateTime::FromTicks(-1));
  EXPECT_FALSE(UtcDateTime::FromTicks(UtcDateTime::kMaxTicks + 1));
}

TEST(UtcDateTime, ArithmeticStaysInRange) {
  // Unlike FromTicks, which refuses a bad count, the Plus functions stop at the limits and return
  // a usable time.
  EXPECT_EQ(UtcDateTime().PlusTicks(-5), UtcDateTime());
  EXPECT_EQ(UtcDateTime::MaxValue().PlusTicks(5), UtcDateTime::MaxValue());
  // 1e300 seconds is far beyond a 64-bit tick count, so the limit has to hold for it as well and
  // not just for small steps.
  EXPECT_EQ(UtcDateTime().PlusSeconds(1e300), UtcDateTime::MaxValue());
  EXPECT_EQ(UtcDateTime().PlusMinutes(1).Ticks(), UtcDateTime::kTicksPerMinute);
  EXPECT_LT(UtcDateTime(), UtcDateTime().PlusTicks(1));
}
