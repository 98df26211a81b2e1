#include "server/Times.h"

namespace server {

network::UtcDateTime MsToUtc(std::int64_t unixMs) {
  return network::UtcDateTime::FromTicksClamped(static_cast<__int128>(network::UtcDateTime::kUnixEpochTicks) +
                                            static_cast<__int128>(unixMs) * 10'000);
}

std::int64_t UtcToMs(network::UtcDateTime time) {
  return (time.Ticks() - network::UtcDateTime::kUnixEpochTicks) / 10'000;
}

std::string MsToDateText(std::int64_t unixMs) {
  std::string iso = MsToUtc(unixMs).ToIso8601();  // yyyy-MM-ddTHH:mm:ss.fffffffZ
  return iso.substr(0, 19) + "Z";
}

}  // namespace server
