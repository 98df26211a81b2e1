/*
 * Converts between Unix milliseconds and UTC ticks, at 10,000 ticks a millisecond.
 */
#include "server/Times.h"

namespace server {

wire::UtcDateTime MsToUtc(std::int64_t unixMs) {
  // The 128-bit sum cannot overflow, so extreme inputs reach the clamp intact.
  return wire::UtcDateTime::FromTicksClamped(static_cast<__int128>(wire::UtcDateTime::kUnixEpochTicks) +
                                            static_cast<__int128>(unixMs) * 10'000);
}

std::int64_t UtcToMs(wire::UtcDateTime time) {
  return (time.Ticks() - wire::UtcDateTime::kUnixEpochTicks) / 10'000;
}

std::string MsToDateText(std::int64_t unixMs) {
  std::string iso = MsToUtc(unixMs).ToIso8601();  // yyyy-MM-ddTHH:mm:ss.fffffffZ
  // The first 19 characters end at the seconds; the fraction is cut, not rounded.
  return iso.substr(0, 19) + "Z";
}

}  // namespace server
