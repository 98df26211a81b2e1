/*
 * Converts between tick counts, calendar fields, the system clock and ISO 8601 text. Parse reads
 * the fields with Cursor, lets FromCivil check and count them, and then takes off the offset;
 * ToIso8601 goes the other way through CivilFromDays. Tick values are checked or clamped to
 * 0..kMaxTicks before an object is made, and the divisions here rely on their not being negative.
 * Bad fields and bad text give nullopt, while arithmetic and clock conversion stop at the nearest
 * end of the range.
 */
#include "wire/UtcDateTime.h"

#include <cmath>
#include <cstdio>

namespace wire {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table; FromCivil tests the month before calling.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 to the given proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Whole years before y, with their leap days. For 1970-01-01, 1969 years give 718685 + 492 - 19
  // + 4 = 719162 days, which times kTicksPerDay is kUnixEpochTicks.
  std::int64_t years = y - 1;
  std::int64_t days = years * 365 + years / 4 - years / 100 + years / 400;
  for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
  return days + d - 1;
}

void CivilFromDays(std::int64_t days, int& y, int& m, int& d) {
  // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
  std::int64_t n400 = days / 146097;
  days %= 146097;
  // The last century of a cycle has one day more than 36524, so its final day would divide to 4.
  // Day 146096 is held at century 3 and comes out as 31 December of year 400, not as a day in year
  // 401.
  std::int64_t n100 = std::min<std::int64_t>(days / 36524, 3);
  days -= n100 * 36524;
  std::int64_t n4 = days / 1461;
  days %= 1461;
  // The same cap for the 366th day of a leap year: 1460 / 365 is 4, but the day belongs to year
  // index 3.
  std::int64_t n1 = std::min<std::int64_t>(days / 365, 3);
  days -= n1 * 365;
  y = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  // days is now the zero-based day of the year. Day 59 of a common year loses 31 and then 28,
  // leaving 0 in March, so the result is 1 March.
  m = 1;
  while (days >= DaysInMonth(y, m)) days -= DaysInMonth(y, m++);
  d = static_cast<int>(days) + 1;
}

// A forward reader over the text. Peek gives '\0' at the end, so Take must be asked for a real
// character. Digits may have moved on when it fails, so callers give up and do not retry.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  // Exactly n digits.
  bool Digits(int n, int& out) {
    out = 0;
    for (int i = 0; i < n; ++i) {
      char c = Peek();
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
      ++pos_;
    }
    return true;
  }
  bool NextIsDigit() const { return Peek() >= '0' && Peek() <= '9'; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<UtcDateTime> UtcDateTime::FromTicks(std::int64_t ticks) {
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return UtcDateTime(ticks);
}

// Takes 128 bits so that callers can add two 64-bit tick counts without overflow before the range
// is tested.
UtcDateTime UtcDateTime::FromTicksClamped(__int128 ticks) {
  if (ticks < 0) return UtcDateTime();
  if (ticks > kMaxTicks) return UtcDateTime(kMaxTicks);
  return UtcDateTime(static_cast<std::int64_t>(ticks));
}

std::optional<UtcDateTime> UtcDateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                                          std::int64_t fractionTicks) {
  // The month test stands before DaysInMonth, which must not see a month outside 1 to 12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  if (fractionTicks < 0 || fractionTicks >= kTicksPerSecond) return std::nullopt;
  std::int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return UtcDateTime(seconds * kTicksPerSecond + fractionTicks);
}

UtcDateTime UtcDateTime::FromSystemClock(std::chrono::system_clock::time_point point) {
  // Rounds down, not toward zero, so an instant one nanosecond before 1970 becomes tick -1 and not
  // tick 0.
  auto ticks = std::chrono::floor<std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(
      point.time_since_epoch());
  return FromTicksClamped(static_cast<__int128>(kUnixEpochTicks) + ticks.count());
}

std::chrono::system_clock::time_point UtcDateTime::ToSystemClock() const {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  // The system clock may count nanoseconds in 64 bits (years 1678 to 2262): times beyond its
  // range become its ends.
  auto sinceEpoch = Ticks(ticks_ - kUnixEpochTicks);
  using Dur = std::chrono::system_clock::duration;
  // The limits are compared in ticks, because converting to a finer clock unit first could
  // overflow.
  constexpr auto kMax = std::chrono::duration_cast<Ticks>(Dur::max());
  constexpr auto kMin = std::chrono::duration_cast<Ticks>(Dur::min());
  if (sinceEpoch >= kMax) return std::chrono::system_clock::time_point::max();
  if (sinceEpoch <= kMin) return std::chrono::system_clock::time_point::min();
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<Dur>(sinceEpoch));
}

UtcDateTime UtcDateTime::PlusSeconds(double seconds) const {
  double ticks = std::trunc(seconds * kTicksPerSecond);
  // NaN fails every comparison below and would reach the integer cast, which is undefined for it.
  if (std::isnan(ticks)) return *this;
  // These two tests also catch infinities and keep the cast within 64 bits; PlusTicks then clamps
  // the sum.
  if (ticks > static_cast<double>(kMaxTicks)) return MaxValue();
  if (ticks < -static_cast<double>(kMaxTicks)) return UtcDateTime();
  return PlusTicks(static_cast<std::int64_t>(ticks));
}

std::optional<UtcDateTime> UtcDateTime::Parse(std::string_view text) {
  Cursor c(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!c.Digits(4, year)) return std::nullopt;
  // The first dash settles the date form: with it a second dash is required, without it the date
  // must read like 20240131.
  bool extended = c.Take('-');
  if (!c.Digits(2, month)) return std::nullopt;
  if (extended && !c.Take('-')) return std::nullopt;
  if (!c.Digits(2, day)) return std::nullopt;
  std::int64_t fraction = 0;
  long offsetMinutes = 0;
  if (!c.AtEnd()) {
    if (!c.Take('T') && !c.Take('t') && !c.Take(' ')) return std::nullopt;
    if (!c.Digits(2, hour)) return std::nullopt;
    bool colon = c.Take(':');
    if (!c.Digits(2, minute)) return std::nullopt;
    // The time form is chosen apart from the date form. After "14:30" seconds need another colon,
    // after "1430" they follow directly.
    bool hasSeconds = colon ? c.Take(':') : c.NextIsDigit();
    if (hasSeconds) {
      if (!c.Digits(2, second)) return std::nullopt;
      if (c.Take('.') || c.Take(',')) {
        // Seven digits make ticks; further digits are cut off.
        int digits = 0;
        while (c.NextIsDigit()) {
          int d = 0;
          c.Digits(1, d);
          if (digits < 7) fraction = fraction * 10 + d;
          ++digits;
        }
        if (digits == 0) return std::nullopt;
        // Pads short fractions up to ticks: ".25" gives 25, then five zeros make 2500000.
        for (int i = digits; i < 7; ++i) fraction *= 10;
      }
    }
    // Nothing to do, as offsetMinutes is already 0, just as when no zone is given.
    if (c.Take('Z') || c.Take('z')) {
    } else if (c.Peek() == '+' || c.Peek() == '-') {
      bool negative = c.Peek() == '-';
      c.Take(c.Peek());
      int oh = 0, om = 0;
      if (!c.Digits(2, oh)) return std::nullopt;
      // After a colon the offset minutes are required; without one they may be absent, as in
      // "+02".
      if (c.Take(':')) {
        if (!c.Digits(2, om)) return std::nullopt;
      } else if (c.NextIsDigit() && !c.Digits(2, om)) {
        return std::nullopt;
      }
      if (oh > 23 || om > 59) return std::nullopt;
      offsetMinutes = (negative ? -1 : 1) * (oh * 60L + om);
    }
  }
  if (!c.AtEnd()) return std::nullopt;
  // Digits alone let through month 13 or 30 February, which FromCivil refuses. An offset can also
  // push a valid local time out of range: year 1 at midnight with "+01:00" gives negative ticks
  // and so nullopt.
  auto local = FromCivil(year, month, day, hour, minute, second, fraction);
  if (!local) return std::nullopt;
  // The text names local time at the offset; UTC is that minus the offset.
  return FromTicks(local->ticks_ - offsetMinutes * kTicksPerMinute);
}

std::string UtcDateTime::ToIso8601() const {
  std::int64_t days = ticks_ / kTicksPerDay;
  std::int64_t rest = ticks_ % kTicksPerDay;
  int y = 0, m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  std::int64_t seconds = rest / kTicksPerSecond;
  std::int64_t fraction = rest % kTicksPerSecond;
  char buffer[64];
  // The fraction is padded to seven places, so 5 ticks print as ".0000005" and read back as 5.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", y, m, d, static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), static_cast<long long>(fraction));
  return buffer;
}

}  // namespace wire
