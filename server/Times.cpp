#include "server/Times.h"

namespace server {

network::UtcTime MsToUtc(std::int64_t unixMs) {
  return network::UtcTime::FromTicksClamped(static_cast<__int128>(network::UtcTime::kUnixEpochTicks) +
                                            static_cast<__int128>(unixMs) * 10'000);
}

std::int64_t UtcToMs(network::UtcTime time) {
  return (time.Ticks() - network::UtcTime::kUnixEpochTicks) / 10'000;
}

std::string MsToDateText(std::int64_t unixMs) {
  std::string iso = MsToUtc(unixMs).ToIso8601();  // yyyy-MM-ddTHH:mm:ss.fffffffZ
  return iso.substr(0, 19) + "Z";
}

}  // namespace server
