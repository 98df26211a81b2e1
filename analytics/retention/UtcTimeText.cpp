/*
 * Converts between whole UTC seconds and a fixed-width 19-character text by calendar arithmetic,
 * parsing by position. What FormatUtcTime writes for the years 1 to 9999, ParseUtcTime reads back
 * to the same second.
 */
#include "analytics/retention/UtcTimeText.h"

#include <cstdio>

namespace analytics {

namespace {
// The number of `digits` decimal digits at text[at], or -1.
int Digits(std::string_view text, size_t at, size_t digits) {
  // The caller must have checked the length: the text is indexed without a bound test.
  int value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}
}  // namespace

std::string FormatUtcTime(UtcSeconds time) {
  using namespace std::chrono;
  // Floor, unlike truncation, keeps the time of day non-negative for dates before 1970.
  const sys_days day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  char text[32];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::optional<UtcSeconds> ParseUtcTime(std::string_view text) {
  using namespace std::chrono;
  // MM/dd/yyyy HH:mm:ss
  if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const int month = Digits(text, 0, 2), day = Digits(text, 3, 2), yearNumber = Digits(text, 6, 4);
  const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  // Tested before the casts to unsigned, where -1 would become a huge number. The year test also
  // refuses 0000.
  if (month < 0 || day < 0 || yearNumber < 1 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  const year_month_day date{year{yearNumber}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // ok() knows month lengths and leap years: 02/29/2024 passes, 02/29/2023 does not.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
}

}  // namespace analytics
