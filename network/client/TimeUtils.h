// The package's one clock (UTC) and the two comparisons its timers and limits use.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "network/client/UtcTime.h"

namespace network {

class TimeUtils {
 public:
  using Clock = std::function<UtcTime()>;

  static UtcTime GetCurrentTime();
  // True when now is strictly later than toCheck plus the minutes.
  static bool isMinutesAgo(UtcTime toCheck, std::int64_t minutes);
  // -1 when now is not earlier than toCheck; else the whole seconds until it, the fraction
  // cut off and the count held to the int range.
  static int secondsUntil(UtcTime toCheck);

  // Replaces the clock (an empty one restores the system's); returns the previous one.
  static Clock SetClock(Clock clock);
};

// A clock fixed for a scope, for tests: Set() and Advance() move it.
class ScopedTestClock {
 public:
  explicit ScopedTestClock(UtcTime start);
  ~ScopedTestClock();
  ScopedTestClock(const ScopedTestClock&) = delete;
  ScopedTestClock& operator=(const ScopedTestClock&) = delete;
  void Set(UtcTime now) { *now_ = now; }
  void AdvanceTicks(std::int64_t ticks) { *now_ = now_->PlusTicks(ticks); }
  UtcTime Now() const { return *now_; }

 private:
  std::shared_ptr<UtcTime> now_;
  TimeUtils::Clock previous_;
};

}  // namespace network
