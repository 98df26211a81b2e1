// The engine maker's ad network (wire name "Unity"): rewarded videos, interstitials and
// banners. Consents go to its SDK as privacy metadata; an unset consent sends none for its
// group. A failed placement load is tried again every 20 seconds while fewer than ten attempts
// have failed since the last show.
#pragma once
#include <string>

#include "network/ads/CustomAdsComponent.h"

namespace sdk {
enum class EngineAdsShowCompletion;
}

namespace network {

class CustomEngineAds : public CustomAdsComponent {
 public:
  RewardedCompleted OnCompleteMethod;
  RewardedCompletedWithAdvertiser OnCompleteMethodWithAdvertiser;
  InterstitialClosed OnInterstitialClosed;
  InterstitialClosedWithAdvertiser OnInterstitialClosedWithAdvertiser;
  std::string engineAdsId, bannerPlacement, videoAdPlacement, rewardedVideoAdPlacement;
  bool bannerUsed = false;
  bool interstitialAvailable = false;
  bool rewardedAvailable = false;
  BannerPosition position = BannerPosition::BOTTOM;
  BannerType bannerType = BannerType::Banner;
  BannerDisplayed DisplayResult;
  int retryNumberInterstitial = 0;
  int retryNumberRewarded = 0;

  void InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                     const std::vector<PlatformSettings>& platformSettings) override;
  bool IsRewardVideoAvailable() override { return rewardedAvailable; }
  void ShowRewardVideo(RewardedCompleted onCompleted) override;
  void ShowRewardVideo(RewardedCompletedWithAdvertiser onCompleted) override;
  bool IsInterstitialAvailable() override { return interstitialAvailable; }
  void ShowInterstitial(InterstitialClosed onClosed) override;
  void ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) override;
  bool IsBannerAvailable() override { return true; }
  void ShowBanner(BannerPosition position, BannerType bannerType, BannerDisplayed onResult) override;
  void HideBanner() override;
  bool BannerAlreadyUsed() override { return bannerUsed; }
  void ResetBannerUsage() override { bannerUsed = false; }
  void UpdateConsent(UserConsent consent, UserConsent ccpaConsent) override;
  std::string Description() const override { return "CustomEngineAds"; }

 private:
  void SendConsents(UserConsent consent, UserConsent ccpaConsent);
  void LoadAd(const std::string& placement);
  void Loaded(const std::string& placement);
  void LoadFailed(const std::string& placement, int error, const std::string& message);
  void Show(const std::string& placement);
  void ShowFailed(const std::string& placement, int error, const std::string& message);
  void ShowComplete(const std::string& placement, sdk::EngineAdsShowCompletion state);
  void InterstitialEnded();
  void RewardedEnded(bool completed);
  int& Retries(const std::string& placement);
};

}  // namespace network
