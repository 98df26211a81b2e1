/*
 * Compares UTC tick counts with the engine's clock.
 */
#include "network/client/TimeUtils.h"

#include <limits>

#include "engine/Clock.h"

namespace network {

wire::UtcDateTime TimeUtils::GetCurrentTime() { return wire::UtcDateTime::FromSystemClock(engine::Clock::UtcNow()); }

bool TimeUtils::isMinutesAgo(wire::UtcDateTime toCheck, std::int64_t minutes) {
  // Worked out in 128 bits, because a large minute count times the ticks per minute can overflow
  // 64 bits.
  __int128 limit = static_cast<__int128>(toCheck.Ticks()) + static_cast<__int128>(minutes) * wire::UtcDateTime::kTicksPerMinute;
  return static_cast<__int128>(GetCurrentTime().Ticks()) > limit;
}

int TimeUtils::secondsUntil(wire::UtcDateTime toCheck) {
  wire::UtcDateTime now = GetCurrentTime();
  if (now >= toCheck) return -1;
  // With 0.4 seconds left the result is 0, so 0 still means "not yet reached" and only -1 means
  // reached.
  std::int64_t seconds = (toCheck.Ticks() - now.Ticks()) / wire::UtcDateTime::kTicksPerSecond;
  return seconds > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(seconds);
}

}  // namespace network
