// The Pangle network: rewarded videos and interstitials, no banners (so the banner pick always
// passes it by). A rewarded view reports completed when its reward is earned, once; one
// dismissed without the reward reports not completed. A show that fails at once reports the
// same as a view not completed (rewarded) or closed (interstitial).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "network/ads/CustomAdsComponent.h"
#include "sdk/ads/StandInPangle.h"

namespace network {

class CustomPangle : public CustomAdsComponent {
 public:
  static constexpr const char* kRewardedExtra =
      R"({"media_extra":"custom media extra","custom_key":"custom_value","custom_extra":{"key1":"value1"}})";

  std::optional<PlatformSettings> _platformSettings;
  std::shared_ptr<sdk::PangleAd> rewardedAd;
  std::optional<sdk::PangleRequest> request;
  int retryNumberRewarded = 0;
  RewardedCompleted OnCompleteMethod;
  RewardedCompletedWithAdvertiser OnCompleteMethodWithAdvertiser;
  std::shared_ptr<sdk::PangleAd> interstitialAd;
  int retryNumberInterstitial = 0;
  InterstitialClosed OnInterstitialClosed;
  InterstitialClosedWithAdvertiser OnInterstitialClosedWithAdvertiser;

  void InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                     const std::vector<PlatformSettings>& platformSettings) override;
  bool IsRewardVideoAvailable() override { return rewardedAd && rewardedAd->IsLoaded(); }
  void ShowRewardVideo(RewardedCompleted onCompleted) override;
  void ShowRewardVideo(RewardedCompletedWithAdvertiser onCompleted) override;
  bool IsInterstitialAvailable() override { return interstitialAd && interstitialAd->IsLoaded(); }
  void ShowInterstitial(InterstitialClosed onClosed) override;
  void ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) override;
  bool IsBannerAvailable() override { return false; }
  void ShowBanner(BannerPosition, BannerType, BannerDisplayed) override {}
  void HideBanner() override {}
  bool BannerAlreadyUsed() override { return true; }
  void ResetBannerUsage() override {}
  void UpdateConsent(UserConsent, UserConsent) override {}
  std::string Description() const override { return "CustomPangle"; }

 private:
  void Initialized(bool success, const std::string& message);
  void LoadRewarded();
  void LoadInterstitial();
  bool ShowRewarded();
  void RewardedEnded(bool completed);
  void InterstitialEnded();
};

}  // namespace network
