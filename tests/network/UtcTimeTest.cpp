/*
 * Checks UtcTime from its text form down to its tick count. Most cases go through ToIso8601 and
 * Parse, so a time is compared as the exact string it prints, and the round trip shows that no
 * tick is lost. Parse and FromTicks refuse what lies outside years 0001 to 9999 by returning
 * nothing, while the Plus methods clamp to the nearest end instead.
 */
#include <gtest/gtest.h>

#include "network/client/UtcTime.h"

using network::UtcTime;

TEST(UtcTime, WritesSevenFractionDigitsAndReadsBackToTheTick) {
  EXPECT_EQ(UtcTime().ToIso8601(), "0001-01-01T00:00:00.0000000Z");
  EXPECT_EQ(UtcTime::MaxValue().ToIso8601(), "9999-12-31T23:59:59.9999999Z");
  auto t = UtcTime::FromCivil(2024, 2, 29, 13, 5, 9, 1234567);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ToIso8601(), "2024-02-29T13:05:09.1234567Z");
  // The list holds both ends of the range and a count ending in 1. One tick is the seventh
  // decimal, so a writer or reader that dropped the last digit would fail here.
  for (std::int64_t ticks : {std::int64_t{0}, std::int64_t{1}, t->Ticks(), UtcTime::kUnixEpochTicks,
                             UtcTime::kMaxTicks, std::int64_t{638400000000000001}}) {
    auto time = *UtcTime::FromTicks(ticks);
    EXPECT_EQ(UtcTime::Parse(time.ToIso8601())->Ticks(), ticks) << time.ToIso8601();
  }
  EXPECT_EQ(UtcTime::FromSystemClock(std::chrono::system_clock::time_point{}).ToIso8601(),
            "1970-01-01T00:00:00.0000000Z");
}

TEST(UtcTime, ReadsTheIso8601Forms) {
  struct Case { const char* in; const char* utc; };
  // An offset is subtracted to reach UTC: 01:00 at +02:00 on 1 March becomes 23:00 on 29 February,
  // 2024 being a leap year. Digits past the seventh are cut, not rounded, so .123456789 gives
  // .1234567.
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
    auto t = UtcTime::Parse(c.in);
    ASSERT_TRUE(t) << c.in;
    EXPECT_EQ(t->ToIso8601(), c.utc) << c.in;
  }
}

TEST(UtcTime, RefusesMalformedAndOutOfRangeTimes) {
  // Two entries are well formed but leave the range once their offset is applied:
  // 0001-01-01T00:00:00+01:00 would fall an hour before the first tick.
  for (const char* bad : {"", "2024", "2024-13-01", "2023-02-29", "2024-04-31", "2024-03-01T24:00:00Z",
                          "2024-03-01T10:60:00Z", "2024-03-01T10:20:61Z", "2024-03-01T10:20:30.Z", "2024-03-01T10:20:30Q",
                          "2024-03-01T10:20:30+25:00", "0001-01-01T00:00:00+01:00", "9999-12-31T23:59:59-01:00",
                          "2024-03-01T10:20:30Z ", "0000-01-01", "yesterday"}) {
    EXPECT_FALSE(UtcTime::Parse(bad)) << bad;
  }
  EXPECT_FALSE(UtcTime::FromTicks(-1));
  EXPECT_FALSE(UtcTime::FromTicks(UtcTime::kMaxTicks + 1));
}

TEST(UtcTime, ArithmeticStaysInRange) {
  EXPECT_EQ(UtcTime().PlusTicks(-5), UtcTime());
  EXPECT_EQ(UtcTime::MaxValue().PlusTicks(5), UtcTime::MaxValue());
  // 1e300 seconds does not fit in a 64-bit tick count, so the clamp has to work before any
  // conversion to an integer.
  EXPECT_EQ(UtcTime().PlusSeconds(1e300), UtcTime::MaxValue());
  EXPECT_EQ(UtcTime().PlusMinutes(1).Ticks(), UtcTime::kTicksPerMinute);
  EXPECT_LT(UtcTime(), UtcTime().PlusTicks(1));
}
