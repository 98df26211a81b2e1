/*
 * Looks up, checks and converts eCPM values, with GameSettings supplying the defaults and the
 * upper limit. A revenue passes through FromRevenue, then SaveECPM, and is later read by GetECPM.
 */
#include "network/ads/ECPMManager.h"

#include <cmath>
#include <cstdio>

#include "network/client/EncryptedSave.h"
#include "network/client/GameSettings.h"

namespace network {

wire::Decimal ECPMManager::GetECPM(const std::string& advertiserName, bool isForInterstitial) {
  const GameSettings settings = GameSettings::Current();
  if (advertiserName.empty() || isForInterstitial) return settings.DEFAULT_eCPM;
  wire::Decimal value;
  if (advertiserName == AdvertiserName(SupportedAdvertisers::Pangle)) {
    value = settings.PangleDefaultECPM;
  } else {
    // A missing entry reads as zero, which the return below turns into the default.
    value = EncryptedSave::secureFetch<wire::Decimal>(Key(advertiserName), wire::Decimal{});
  }
  return value.IsZero() ? settings.DEFAULT_eCPM : value;
}

bool ECPMManager::SaveECPM(SupportedAdvertisers advertiser, const wire::Decimal& eCPM) {
  const GameSettings settings = GameSettings::Current();
  // The maximum itself is still accepted.
  if (eCPM <= wire::Decimal{} || eCPM > settings.MAX_ACCEPTED_eCPM) return false;
  return EncryptedSave::secureSave(Key(AdvertiserName(advertiser)), eCPM);
}

std::optional<wire::Decimal> ECPMManager::FromRevenue(double revenueUsd) {
  // NaN needs the finite test, as it would pass the comparison.
  if (!std::isfinite(revenueUsd) || revenueUsd <= 0) return std::nullopt;
  const double eCPM = revenueUsd * 1000.0;
  // The product can overflow: 1e306 becomes infinity.
  if (!std::isfinite(eCPM)) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", eCPM);
  return wire::Decimal::Parse(text);
}

}  // namespace network
