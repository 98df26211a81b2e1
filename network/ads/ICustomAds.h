// One advertising network as the mediation layer drives it. A show with nothing ready does
// nothing and keeps no callback; a show that starts calls its callback exactly once, also when
// the ad fails to display (rewarded: not completed; interstitial: closed).
#pragma once
#include <string>
#include <vector>

#include "network/ads/AdSettings.h"
#include "network/ads/AdTypes.h"

namespace network {

class ICustomAds {
 public:
  virtual ~ICustomAds() = default;
  virtual void InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                             const std::vector<PlatformSettings>& platformSettings) = 0;
  virtual bool IsRewardVideoAvailable() = 0;
  virtual void ShowRewardVideo(RewardedCompleted onCompleted) = 0;
  virtual void ShowRewardVideo(RewardedCompletedWithAdvertiser onCompleted) = 0;
  virtual bool IsInterstitialAvailable() = 0;
  virtual void ShowInterstitial(InterstitialClosed onClosed) = 0;
  virtual void ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) = 0;
  virtual bool IsBannerAvailable() = 0;
  virtual void ShowBanner(BannerPosition position, BannerType bannerType, BannerDisplayed onResult) = 0;
  virtual void HideBanner() = 0;
  virtual bool BannerAlreadyUsed() = 0;
  virtual void ResetBannerUsage() = 0;
  virtual void UpdateConsent(UserConsent consent, UserConsent ccpaConsent) = 0;
  // How the adapter names itself in debug lines.
  virtual std::string Description() const = 0;
};

}  // namespace network
