// The package's one clock (UTC, the engine's injectable clock) and the two comparisons its
// timers and limits use.
#pragma once
#include <cstdint>

#include "wire/UtcDateTime.h"

namespace network {

class TimeUtils {
 public:
  static wire::UtcDateTime GetCurrentTime();
  // True when now is strictly later than toCheck plus the minutes.
  static bool isMinutesAgo(wire::UtcDateTime toCheck, std::int64_t minutes);
  // -1 when now is not earlier than toCheck; else the whole seconds until it, the fraction
  // cut off and the count held to the int range.
  static int secondsUntil(wire::UtcDateTime toCheck);
};

}  // namespace network
