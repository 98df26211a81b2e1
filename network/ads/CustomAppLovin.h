// The AppLovin network: rewarded videos, interstitials and banners through its mediation SDK,
// and the only source of stored eCPM values (from each paid rewarded impression). One ad of
// each kind is kept loaded; a failed load is tried again every 20 seconds, ten attempts in a
// row at most; a success or regaining focus (one more attempt) restarts the count.
#pragma once
#include <string>

#include "network/ads/CustomAdsComponent.h"

namespace network {

class CustomAppLovin : public CustomAdsComponent {
 public:
  BannerDisplayed DisplayResult;
  InterstitialClosed OnInterstitialClosed;
  InterstitialClosedWithAdvertiser OnInterstitialClosedWithAdvertiser;
  RewardedCompleted OnCompleteMethod;
  RewardedCompletedWithAdvertiser OnCompleteMethodWithAdvertiser;
  UserConsent consent = UserConsent::Unset;
  UserConsent ccpaConsent = UserConsent::Unset;
  BannerPosition currentPosition = BannerPosition::BOTTOM;
  BannerType bannerType = BannerType::Banner;
  std::string bannerId, interstitialId, rewardedVideoId;
  int retryNumberInterstitial = 0;
  int retryNumberRewarded = 0;
  bool initialized = false;
  bool bannerUsed = false;
  bool rewardedVideoCompleted = false;
  bool directedForChildren = false;

  void InitializeAds(UserConsent consent, UserConsent ccpaConsent,
                     const std::vector<PlatformSettings>& platformSettings) override;
  bool IsRewardVideoAvailable() override;
  void ShowRewardVideo(RewardedCompleted onCompleted) override;
  void ShowRewardVideo(RewardedCompletedWithAdvertiser onCompleted) override;
  bool IsInterstitialAvailable() override;
  void ShowInterstitial(InterstitialClosed onClosed) override;
  void ShowInterstitial(InterstitialClosedWithAdvertiser onClosed) override;
  bool IsBannerAvailable() override { return true; }
  void ShowBanner(BannerPosition position, BannerType bannerType, BannerDisplayed onResult) override;
  void HideBanner() override;
  bool BannerAlreadyUsed() override { return bannerUsed; }
  void ResetBannerUsage() override { bannerUsed = false; }
  void UpdateConsent(UserConsent consent, UserConsent ccpaConsent) override;
  std::string Description() const override { return "CustomAppLovin"; }

  void OnFocus(bool focused) override;

 private:
  void InitComplete();
  void LoadInterstitial();
  void LoadRewardedVideo();
  void InterstitialClosedNow();
  void RewardedClosedNow();
  void RewardedRevenue(double revenue);
  bool anyRewardedCallback() const { return OnCompleteMethod || OnCompleteMethodWithAdvertiser; }
};

}  // namespace network
