// A UTC instant in 100-nanosecond ticks since 0001-01-01T00:00:00Z, up to the end of 9999.
// Written as ISO 8601 with seven fraction digits, so a written time reads back to the tick.
#pragma once
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

class UtcDateTime {
 public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr std::int64_t kTicksPerDay = 1440 * kTicksPerMinute;
  static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
  static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  constexpr UtcDateTime() = default;  // the zero time, year 1
  static std::optional<UtcDateTime> FromTicks(std::int64_t ticks);
  // Outside the range gives its nearest end.
  static UtcDateTime FromTicksClamped(__int128 ticks);
  static std::optional<UtcDateTime> FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                          std::int64_t fractionTicks = 0);
  static UtcDateTime FromSystemClock(std::chrono::system_clock::time_point point);
  std::chrono::system_clock::time_point ToSystemClock() const;
  static constexpr UtcDateTime MaxValue() { return UtcDateTime(kMaxTicks); }

  // Any ISO 8601 date-time: extended or basic form, "T" or a space between date and time,
  // seconds and fraction optional, "Z" or an offset ("+02:00", "+0200", "+02"); no zone means
  // UTC and an offset is converted. A date alone is its midnight. Nothing when malformed.
  static std::optional<UtcDateTime> Parse(std::string_view text);
  std::string ToIso8601() const;  // "yyyy-MM-ddTHH:mm:ss.fffffffZ"

  std::int64_t Ticks() const { return ticks_; }
  UtcDateTime PlusTicks(std::int64_t ticks) const { return FromTicksClamped(static_cast<__int128>(ticks_) + ticks); }
  UtcDateTime PlusSeconds(double seconds) const;
  UtcDateTime PlusMinutes(double minutes) const { return PlusSeconds(minutes * 60); }

  friend constexpr auto operator<=>(const UtcDateTime&, const UtcDateTime&) = default;

 private:
  constexpr explicit UtcDateTime(std::int64_t ticks) : ticks_(ticks) {}
  std::int64_t ticks_ = 0;
};

}  // namespace wire
