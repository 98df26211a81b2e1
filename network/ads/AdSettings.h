// The mediation layer's settings asset "AdSettingsData": which networks' SDKs are used, their
// ids per platform, and per network its order and weight for each ad type. Only the Android
// values are read at run time; an order or weight of 0 means the network does not serve that
// ad type.
//
// In the asset, enumerations are written by name ("AppLovin", "OrderMediation", "Android") or
// by number; an ad type's "order", "weight" and "percent" set all three platforms at once, and
// "orderAndroid", "weightiOS" and so on set one.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ads/SupportedAdvertisers.h"

namespace network {

enum class SupportedMediation { OrderMediation = 0, PercentMediation = 1 };
enum class SupportedAdTypes { Banner = 0, Interstitial = 1, Rewarded = 2 };
enum class SupportedPlatforms { Android = 0, iOS = 1, Windows = 2 };

struct AdvertiserId {
  std::string id;
  std::string displayName;
  bool notRequired = true;
};

struct PlatformSettings {
  SupportedPlatforms platform = SupportedPlatforms::Android;
  bool enabled = false;
  AdvertiserId appId, idBanner, idInterstitial, idRewarded;
  bool hasBanner = false, hasInterstitial = false, hasRewarded = false;
  bool directedForChildren = false;
};

struct AdvertiserSettings {
  SupportedAdvertisers advertiser = SupportedAdvertisers::Admob;
  bool useSDK = false;
  std::string preprocessorDirective;
  std::string sdkLink;
  std::vector<PlatformSettings> platformSettings;
};

struct AdTypeSettings {
  SupportedAdTypes adType = SupportedAdTypes::Banner;
  int orderAndroid = 0, orderiOS = 0, orderWindows = 0;
  int weightAndroid = 0, weightiOS = 0, weightWindows = 0;
  int percentAndroid = 0, percentiOS = 0, percentWindows = 0;

  int Order() const { return orderAndroid; }
  int Weight() const { return weightAndroid; }
  int Percent() const { return percentAndroid; }
  void SetOrder(int v) { orderAndroid = orderiOS = orderWindows = v; }
  void SetWeight(int v) { weightAndroid = weightiOS = weightWindows = v; }
  void SetPercent(int v) { percentAndroid = percentiOS = percentWindows = v; }
};

struct MediationSettings {
  SupportedAdvertisers advertiser = SupportedAdvertisers::Admob;
  std::string advertiserName;  // the name of advertiser, or its number when it has no name
  AdTypeSettings bannerSettings{SupportedAdTypes::Banner};
  AdTypeSettings interstitialSettings{SupportedAdTypes::Interstitial};
  AdTypeSettings rewardedSettings{SupportedAdTypes::Rewarded};

  SupportedAdvertisers GetAdvertiser() const { return advertiser; }
  const AdTypeSettings& For(SupportedAdTypes type) const;
};

struct AdSettings {
  static inline const char* kAssetName = "AdSettingsData";

  std::vector<MediationSettings> mediationSettings;
  std::vector<AdvertiserSettings> advertiserSettings;
  bool debugMode = false;
  bool enableATT = false;
  std::string nativePopupText = "We will use your data to provide a better and personalized ad experience.";
  SupportedMediation bannerMediation = SupportedMediation::OrderMediation;
  SupportedMediation interstitialMediation = SupportedMediation::OrderMediation;
  SupportedMediation rewardedMediation = SupportedMediation::OrderMediation;
  std::string externalFileUrl = "Paste your external config file url here";

  // The first entry of that network, or null.
  const MediationSettings* GetAdvertiserSettings(SupportedAdvertisers advertiser) const;
  // The platform list of the network's first advertiser entry; empty when it has none.
  std::vector<PlatformSettings> GetPlaftormSettings(SupportedAdvertisers advertiser) const;

  struct EnabledNetwork {
    SupportedAdvertisers advertiser;
    MediationSettings mediation;
    std::vector<PlatformSettings> platforms;
  };
  // The networks whose SDK is used, in the fixed creation order. One without mediation settings
  // cannot be served: it is left out and the error log says so.
  std::vector<EnabledNetwork> EnabledNetworks() const;

  // False with an error naming the field (for example
  // "mediationSettings[1].rewardedSettings.order must be a 32-bit integer"); out is then untouched.
  static bool FromJson(const nlohmann::json& asset, AdSettings& out, std::string& error);
  // The asset from the resources folder; nothing, with the reason logged, when it is missing or bad.
  static std::optional<AdSettings> Load();
};

}  // namespace network
