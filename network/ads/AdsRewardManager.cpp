/*
 * Turns one ad view into whole points in two steps: calculatePoints prices the view through
 * WholePoints, and the rewarded and interstitial entry points then pass that number through
 * ApplyShare with their own share from the settings. The class keeps no state, and the eCPM goes
 * back to the caller untouched by the share.
 */
#include "network/ads/AdsRewardManager.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "network/ads/ECPMManager.h"
#include "network/client/GameSettings.h"

namespace network {

namespace {
using Wide = wire::Decimal::Mantissa;
constexpr std::int32_t kMaxPoints = std::numeric_limits<std::int32_t>::max();

Wide Abs(Wide v) { return v < 0 ? -v : v; }
}  // namespace

std::int32_t AdsRewardManager::WholePoints(const wire::Decimal& pointsPerUsd, const wire::Decimal& eCPM) {
  // Exact: the mantissas' product over ten to the summed scales plus three (the thousand).
  Wide product = 0;
  if (__builtin_mul_overflow(Abs(pointsPerUsd.mantissa()), Abs(eCPM.mantissa()), &product)) return kMaxPoints;
  int scale = pointsPerUsd.scale() + eCPM.scale() + 3;
  // A rate of 1000 and an eCPM of 2.50 (mantissa 250, scale 2) give 250000 and scale 5; five
  // divisions leave 2. A product that reaches zero early ends the loop, as further divisions
  // change nothing.
  while (scale > 0 && product != 0) {
    product /= 10;
    --scale;
  }
  return product > kMaxPoints ? kMaxPoints : static_cast<std::int32_t>(product);
}

std::int32_t AdsRewardManager::ApplyShare(std::int32_t points, double share) {
  const double v = static_cast<double>(points) * share;
  // Written as a negation so that a NaN also gives 0. The upper bound is tested before the cast
  // because converting an out-of-range double is undefined.
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(kMaxPoints)) return kMaxPoints;
  return static_cast<std::int32_t>(std::trunc(v));
}

RewardData AdsRewardManager::calculatePoints(const std::string& advertiserName, bool isInterstitial) {
  const GameSettings settings = GameSettings::Current();
  if (settings.IsDisabled) return {};
  RewardData data;
  data.eCPM = ECPMManager::GetECPM(advertiserName, isInterstitial);
  engine::Log::Info("ECPM: " + data.eCPM.ToString());
  data.points = WholePoints(settings.PointsExchangeRateUSD, data.eCPM);
  return data;
}

RewardData AdsRewardManager::getPointsForRewarded(const std::string& advertiserName) {
  RewardData data = calculatePoints(advertiserName, false);
  data.points = ApplyShare(data.points, GameSettings::Current().REWARDED_EARNINGS_TO_POINTS);
  return data;
}

RewardData AdsRewardManager::getPointsForInterstitial(const std::string& advertiserName) {
  RewardData data = calculatePoints(advertiserName, true);
  data.points = ApplyShare(data.points, GameSettings::Current().INTERSTITIAL_EARNINGS_TO_POINTS);
  return data;
}

}  // namespace network
