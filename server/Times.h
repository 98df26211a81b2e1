// The database keeps times as Unix milliseconds; the records carry UTC ticks.
#pragma once
#include <cstdint>
#include <string>

#include "wire/UtcDateTime.h"

namespace server {

inline constexpr std::int64_t kMsPerHour = 3'600'000;

wire::UtcDateTime MsToUtc(std::int64_t unixMs);
std::int64_t UtcToMs(wire::UtcDateTime time);
// "yyyy-MM-ddTHH:mm:ssZ", the date text of cash-out records.
std::string MsToDateText(std::int64_t unixMs);

}  // namespace server
