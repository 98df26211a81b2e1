// Turns one ad view into Game Points: the network's eCPM (ECPMManager) times the points a US
// dollar of revenue is worth, per thousand views, in exact decimal arithmetic and truncated
// toward zero; then the user's share, truncated again. A value beyond the 32-bit range is
// clamped to it before the share. The settings are the ones in force (GameSettings::Current()).
#pragma once
#include <cstdint>
#include <string>

#include "network/ads/RewardData.h"

namespace network {

class AdsRewardManager {
 public:
  // The view's value before the user's share; points 0 and eCPM 0 when the game is disabled.
  static RewardData calculatePoints(const std::string& advertiserName, bool isInterstitial);
  static RewardData getPointsForRewarded(const std::string& advertiserName);
  static RewardData getPointsForInterstitial(const std::string& advertiserName);

  // rate x eCPM / 1000, its absolute value truncated toward zero, clamped to 0..2^31-1.
  static std::int32_t WholePoints(const wire::Decimal& pointsPerUsd, const wire::Decimal& eCPM);
  // points x share, truncated toward zero (a share below 0 gives 0).
  static std::int32_t ApplyShare(std::int32_t points, double share);
};

}  // namespace network
