// The advertising networks the mediation layer knows. A value's name is a wire value: it is the
// ad provider sent with earned points and the stem of the network's stored eCPM key.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace network {

enum class SupportedAdvertisers {
  Admob = 0,
  Vungle = 1,
  AdColony = 2,
  Chartboost = 3,
  Unity = 4,
  Heyzap = 5,
  AppLovin = 6,
  Facebook = 7,
  MoPub = 8,
  IronSource = 9,
  Pangle = 10,
};

// The value's name; a number without a name is written as its number.
std::string AdvertiserName(SupportedAdvertisers advertiser);
// The value of a name, nothing for an unknown name.
std::optional<SupportedAdvertisers> AdvertiserFromName(std::string_view name);

}  // namespace network
