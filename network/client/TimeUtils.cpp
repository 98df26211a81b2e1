#include "network/client/TimeUtils.h"

#include <limits>
#include <mutex>

namespace network {

namespace {
std::mutex gClockMutex;
TimeUtils::Clock& ClockSlot() {
  static TimeUtils::Clock clock;
  return clock;
}
}  // namespace

UtcTime TimeUtils::GetCurrentTime() {
  Clock clock;
  {
    std::lock_guard lock(gClockMutex);
    clock = ClockSlot();
  }
  if (clock) return clock();
  return UtcTime::FromSystemClock(std::chrono::system_clock::now());
}

bool TimeUtils::isMinutesAgo(UtcTime toCheck, std::int64_t minutes) {
  __int128 limit = static_cast<__int128>(toCheck.Ticks()) + static_cast<__int128>(minutes) * UtcTime::kTicksPerMinute;
  return static_cast<__int128>(GetCurrentTime().Ticks()) > limit;
}

int TimeUtils::secondsUntil(UtcTime toCheck) {
  UtcTime now = GetCurrentTime();
  if (now >= toCheck) return -1;
  std::int64_t seconds = (toCheck.Ticks() - now.Ticks()) / UtcTime::kTicksPerSecond;
  return seconds > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(seconds);
}

TimeUtils::Clock TimeUtils::SetClock(Clock clock) {
  std::lock_guard lock(gClockMutex);
  Clock previous = std::move(ClockSlot());
  ClockSlot() = std::move(clock);
  return previous;
}

ScopedTestClock::ScopedTestClock(UtcTime start) : now_(std::make_shared<UtcTime>(start)) {
  previous_ = TimeUtils::SetClock([now = now_] { return *now; });
}

ScopedTestClock::~ScopedTestClock() { TimeUtils::SetClock(std::move(previous_)); }

}  // namespace network
