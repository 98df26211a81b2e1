// The mediation layer over the SDK stand-ins in a fresh run: settings built in the test (or
// the shipped asset), the layer started, and frames stepped until the SDKs' events are in.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "network/ads/AdSettings.h"
#include "network/ads/Advertisements.h"
#include "tests/network/PackageTestFixture.h"

namespace testsupport {

struct NetworkRow {
  network::SupportedAdvertisers advertiser;
  int bannerOrder, interstitialOrder, rewardedOrder;
  int bannerWeight = 0, interstitialWeight = 0, rewardedWeight = 0;
};

// The ids of the shipped asset, for every network of rows.
inline network::AdSettings SettingsWith(const std::vector<NetworkRow>& rows,
                                        network::SupportedMediation mode = network::SupportedMediation::OrderMediation) {
  using namespace network;
  std::optional<AdSettings> shipped = AdSettings::Load();
  AdSettings s;
  s.bannerMediation = s.interstitialMediation = s.rewardedMediation = mode;
  for (const NetworkRow& r : rows) {
    MediationSettings m;
    m.advertiser = r.advertiser;
    m.advertiserName = AdvertiserName(r.advertiser);
    m.bannerSettings.SetOrder(r.bannerOrder);
    m.interstitialSettings.SetOrder(r.interstitialOrder);
    m.rewardedSettings.SetOrder(r.rewardedOrder);
    m.bannerSettings.SetWeight(r.bannerWeight);
    m.interstitialSettings.SetWeight(r.interstitialWeight);
    m.rewardedSettings.SetWeight(r.rewardedWeight);
    s.mediationSettings.push_back(m);
    AdvertiserSettings a;
    a.advertiser = r.advertiser;
    a.useSDK = true;
    if (shipped) a.platformSettings = shipped->GetPlaftormSettings(r.advertiser);
    s.advertiserSettings.push_back(a);
  }
  return s;
}

class AdsTest : public PackageTest {
 protected:
  // Starts the layer with settings (the shipped asset when none) and lets the SDKs' start and
  // first loads arrive.
  network::Advertisements& StartAds(std::optional<network::AdSettings> settings = std::nullopt) {
    if (settings) network::Advertisements::UseSettings(std::move(settings));
    network::Advertisements& ads = network::Advertisements::Instance();
    ads.Initialize({});
    Frames(4);
    return ads;
  }
  void Frames(int n = 6) { Engine().StepFrames(n); }
  // Game time passes in one-second frames (the adapters' retry waits are game time).
  void Seconds(int s) { Engine().StepFrames(s * 4, 0.25); }
};

}  // namespace testsupport
