/*
 * Converts advertisers to their names and back through one table, whose positions are the enum's
 * values.
 */
#include "network/ads/SupportedAdvertisers.h"

#include <array>

namespace network {

namespace {
// The order must follow the enum: AppLovin is 6 and stands at index 6.
constexpr std::array<std::string_view, 11> kNames = {"Admob",    "Vungle", "AdColony", "Chartboost", "Unity",  "Heyzap",
                                                     "AppLovin", "Facebook", "MoPub",  "IronSource", "Pangle"};
}

std::string AdvertiserName(SupportedAdvertisers advertiser) {
  int n = static_cast<int>(advertiser);
  if (n >= 0 && n < static_cast<int>(kNames.size())) return std::string(kNames[static_cast<std::size_t>(n)]);
  return std::to_string(n);
}

// Matches exact case, so "admob" finds nothing.
std::optional<SupportedAdvertisers> AdvertiserFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<SupportedAdvertisers>(i);
  return std::nullopt;
}

}  // namespace network
