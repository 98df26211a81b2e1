// The mediation layer: the process-wide object "MobieAdsScripts" that reads the settings asset
// "AdSettingsData", adds one adapter per enabled network, passes the stored privacy consents
// on, keeps a sorted list of networks per ad type and picks one per request by order or by
// weighted draw. The server's order (an AdOrder) replaces the asset's and drops every network
// it does not name. Banners fail over to the next network. Main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "network/ads/AdSettings.h"
#include "network/ads/AdTypes.h"
#include "network/ads/ICustomAds.h"
#include "network/ads/MediationSelection.h"
#include "network/client/DropAfterRaiseEvent.h"

namespace network {

// A complete replacement of the mediation settings, as the server sends it.
struct AdOrder {
  SupportedMediation bannerMediation = SupportedMediation::OrderMediation;
  SupportedMediation interstitialMediation = SupportedMediation::OrderMediation;
  SupportedMediation rewardedMediation = SupportedMediation::OrderMediation;
  std::vector<MediationSettings> advertisers;
};

// One active network.
struct Advertiser {
  ICustomAds* advertiserScript = nullptr;  // a component on the layer's object, living as long
  SupportedAdvertisers advertiser = SupportedAdvertisers::Admob;
  MediationSettings mediationSettings;
  std::vector<PlatformSettings> platformSettings;
};

class Advertisements : public engine::Component {
 public:
  static constexpr const char* kObjectName = "MobieAdsScripts";
  static constexpr const char* kUserConsentKey = "UserConsent";
  static constexpr const char* kCcpaConsentKey = "CcpaConsent";
  static constexpr const char* kRemoveAdsKey = "RemoveAds";
  static constexpr const char* kMissingAsset =
      "Zuvex Ads Plugin is not properly configured. Go to Window->Zuvex->Ads to set up the plugin. See the documentation";

  // The run's layer, made on first use.
  static Advertisements& Instance();
  // Whether the run's layer exists and has started.
  static bool initialized();
  // The layer's debug switch (the asset's debugMode), false before the layer has read it.
  static bool DebugOn();
  // For this run, settings to use instead of the asset (tests); nothing: the asset.
  static void UseSettings(std::optional<AdSettings> settings);
  // The weighted pick's draw, from 0 to total exclusive; the engine's random source unless set.
  void SetDraw(MediationSelection::Draw draw) { draw_ = std::move(draw); }

  std::vector<Advertiser> allAdvertisers;
  std::vector<Advertiser> bannerAdvertisers;
  std::vector<Advertiser> interstitialAdvertisers;
  std::vector<Advertiser> rewardedAdvertisers;
  SupportedMediation bannerMediation = SupportedMediation::OrderMediation;
  SupportedMediation interstitialMediation = SupportedMediation::OrderMediation;
  SupportedMediation rewardedMediation = SupportedMediation::OrderMediation;
  DropAfterRaiseEvent OnInitialziationCompleted;
  bool isBannerOnScreen = false;
  bool hideBanners = false;
  bool debug = false;
  std::optional<AdSettings> adSettings;

  // The first call starts the initialisation; a callback added after it has finished is kept
  // but never called.
  void Initialize(std::function<void()> completedCallback);

  void ShowRewardedVideo(RewardedCompleted onCompleted);
  void ShowRewardedVideo(RewardedCompletedWithAdvertiser onCompleted);
  void ShowRewardedVideo(SupportedAdvertisers advertiser, RewardedCompleted onCompleted);
  void ShowInterstitial(InterstitialClosed onClosed);
  void ShowInterstitial(InterstitialClosedWithAdvertiser onClosed);
  void ShowInterstitial(SupportedAdvertisers advertiser, InterstitialClosed onClosed);
  bool IsRewardVideoAvailable();
  bool IsInterstitialAvailable();

  void ShowBanner(BannerPosition position, BannerType bannerType);
  void ShowBanner(SupportedAdvertisers advertiser, BannerPosition position, BannerType bannerType);
  void HideBanner();
  bool IsBannerAvailable();
  bool IsBannerOnScreen() const { return isBannerOnScreen; }

  static bool UserConsentWasSet();
  void SetUserConsent(bool accept);
  static bool CCPAConsentWasSet();
  void SetCCPAConsent(bool accept);
  static UserConsent GetUserConsent();
  static UserConsent GetCCPAConsent();

  void RemoveAds(bool remove);
  static bool CanShowAds();

  void UpdateSettings(const AdOrder& adOrder);

  const std::vector<Advertiser>& GetAllAdvertisers() const { return allAdvertisers; }
  const std::vector<Advertiser>& GetBannerAdvertisers() const { return bannerAdvertisers; }
  const std::vector<Advertiser>& GetInterstitialAdvertisers() const { return interstitialAdvertisers; }
  const std::vector<Advertiser>& GetRewardedAdvertisers() const { return rewardedAdvertisers; }
  void DisplayAdvertisers(const std::vector<Advertiser>& list) const;

 private:
  void RunInitialization();
  void ApplySettings();
  // The pick for an ad type among its list; nothing when none is ready.
  std::optional<std::size_t> Pick(const std::vector<Advertiser>& list, SupportedAdTypes type, SupportedMediation mode,
                                  const std::function<bool(const Advertiser&)>& ready,
                                  std::optional<SupportedAdvertisers> named = std::nullopt);
  void LoadBanner(std::optional<SupportedAdvertisers> named, BannerPosition position, BannerType bannerType);
  void BannerDisplayedResult(bool success, BannerPosition position, BannerType bannerType);
  void UpdateConsents();
  void DebugLine(const std::string& line) const;

  MediationSelection::Draw draw_;
  bool started_ = false;
};

// The adapter component of a network, added to go.
ICustomAds* AddAdapter(engine::GameObject& go, SupportedAdvertisers advertiser);

}  // namespace network
