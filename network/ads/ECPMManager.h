// One eCPM value per advertising network, enciphered in the package's store under the network's
// name followed by "_eCPM". The AppLovin adapter writes it from each paid rewarded impression;
// reward pricing and the more-games bonus read it. The limits come from the server settings in
// force, or their stored copy, or the built-in defaults, so a run that has not yet heard from the
// server still prices its rewards.
#pragma once
#include <optional>
#include <string>

#include "network/ads/SupportedAdvertisers.h"
#include "wire/Decimal.h"

namespace network {

class ECPMManager {
 public:
  static std::string Key(const std::string& advertiserName) { return advertiserName + "_eCPM"; }

  // The default eCPM for no name and for interstitials; Pangle's own default for "Pangle";
  // else the stored value. A value of 0 reads as the default.
  static wire::Decimal GetECPM(const std::string& advertiserName, bool isForInterstitial);
  // Values of 0 or below and above the accepted maximum are ignored. True when stored.
  static bool SaveECPM(SupportedAdvertisers advertiser, const wire::Decimal& eCPM);

  // An impression's revenue in US dollars as an eCPM (revenue x 1000), rounded to 15
  // significant digits so that the binary noise of the double does not reach the store
  // (0.0032 gives exactly 3.2). Nothing for revenue that is not finite or not positive.
  static std::optional<wire::Decimal> FromRevenue(double revenueUsd);
};

}  // namespace network
