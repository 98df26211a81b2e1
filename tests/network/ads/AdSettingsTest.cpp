/*
 * Checks how ad settings are read from JSON and what callers then get out of them. An asset passes
 * through AdSettings::FromJson, which either fills the output or refuses with one message naming
 * the field at fault and leaves the output as it was. The accessors work on the filled object:
 * per-advertiser lookups, and EnabledNetworks, which joins the list of switched-on networks with
 * the list of mediation settings. The first case reads the shipped asset through Load, so changing
 * an order or a weight there means changing its table too; the others build their JSON in place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "network/ads/AdSettings.h"

using namespace network;
using nlohmann::json;

// Pins the content of the shipped asset rather than the parser, so it fails when a network is
// added, dropped or reordered there.
TEST(AdSettingsTest, TheShippedAssetEnablesTheThreeNetworksWithTheirOrdersAndWeights) {
  std::optional<AdSettings> s = AdSettings::Load();
  ASSERT_TRUE(s.has_value());
  struct Case {
    SupportedAdvertisers advertiser;
    int bannerOrder, interstitialOrder, rewardedOrder, rewardedWeight;
  };
  // Pangle's banner order is 0 while its other orders are 3, so a network's orders need not agree
  // between ad kinds. The weights add up to 100: 50 + 30 + 20.
  const Case cases[] = {
      {SupportedAdvertisers::AppLovin, 1, 1, 1, 50},
      {SupportedAdvertisers::Unity, 2, 2, 2, 30},
      {SupportedAdvertisers::Pangle, 0, 3, 3, 20},
  };
  for (const Case& c : cases) {
    const std::string name = AdvertiserName(c.advertiser);
    const MediationSettings* m = s->GetAdvertiserSettings(c.advertiser);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->advertiserName, name);
    EXPECT_EQ(m->bannerSettings.Order(), c.bannerOrder) << name;
    EXPECT_EQ(m->interstitialSettings.Order(), c.interstitialOrder) << name;
    EXPECT_EQ(m->rewardedSettings.Order(), c.rewardedOrder) << name;
    EXPECT_EQ(m->rewardedSettings.Weight(), c.rewardedWeight) << name;
    auto platforms = s->GetPlaftormSettings(c.advertiser);
    ASSERT_EQ(platforms.size(), 1u) << name;
    EXPECT_EQ(platforms[0].platform, SupportedPlatforms::Android) << name;
    EXPECT_FALSE(platforms[0].appId.id.empty()) << name;
    EXPECT_FALSE(platforms[0].idRewarded.id.empty()) << name;
  }
  // Each true useSDK adds 1. The loop above covers three advertisers by name, and a sum of exactly
  // 3 rules out a fourth that is switched on.
  int used = 0;
  for (const AdvertiserSettings& a : s->advertiserSettings) used += a.useSDK;
  EXPECT_EQ(used, 3);
  // An advertiser without settings gives a null pointer here and an empty list from the platform
  // lookup, so callers have to test the pointer before using it.
  EXPECT_EQ(s->GetAdvertiserSettings(SupportedAdvertisers::Admob), nullptr);
  EXPECT_TRUE(s->GetPlaftormSettings(SupportedAdvertisers::Admob).empty());
  EXPECT_EQ(s->rewardedMediation, SupportedMediation::OrderMediation);
}

TEST(AdSettingsTest, ANewAssetHasTheDocumentedValuesAndEnumerationsReadByNameOrNumber) {
  AdSettings s;
  std::string error;
  // An empty object is a valid asset: no top-level field is required, and each missing one gets
  // its default.
  ASSERT_TRUE(AdSettings::FromJson(json::object(), s, error)) << error;
  EXPECT_TRUE(s.mediationSettings.empty());
  EXPECT_FALSE(s.debugMode);
  EXPECT_EQ(s.nativePopupText, "We will use your data to provide a better and personalized ad experience.");
  EXPECT_EQ(s.externalFileUrl, "Paste your external config file url here");

  // Mixes both spellings on purpose: 1 and "PercentMediation" give the same mediation, and 10 and
  // "Unity" both name an advertiser. interstitialMediation is left out and so falls back to
  // OrderMediation.
  json asset = json::parse(R"({"rewardedMediation": 1, "bannerMediation": "PercentMediation",
      "mediationSettings": [{"advertiser": 10, "rewardedSettings": {"order": 4, "weightAndroid": 7}},
                            {"advertiser": "Unity", "interstitialSettings": {"order": 2, "orderiOS": 9}}]})");
  ASSERT_TRUE(AdSettings::FromJson(asset, s, error)) << error;
  EXPECT_EQ(s.rewardedMediation, SupportedMediation::PercentMediation);
  EXPECT_EQ(s.bannerMediation, SupportedMediation::PercentMediation);
  EXPECT_EQ(s.interstitialMediation, SupportedMediation::OrderMediation);
  ASSERT_EQ(s.mediationSettings.size(), 2u);
  // The asset gives no name for this entry, so the name comes from the advertiser number.
  EXPECT_EQ(s.mediationSettings[0].advertiserName, "Pangle");
  EXPECT_EQ(s.mediationSettings[0].rewardedSettings.orderWindows, 4);  // "order" writes every platform
  EXPECT_EQ(s.mediationSettings[0].rewardedSettings.Weight(), 7);
  EXPECT_EQ(s.mediationSettings[1].interstitialSettings.Order(), 2);
  // A platform's own key wins over the shared one: "order" sets 2 everywhere, then "orderiOS"
  // makes it 9 for iOS alone, and Order() still gives 2.
  EXPECT_EQ(s.mediationSettings[1].interstitialSettings.orderiOS, 9);
}

TEST(AdSettingsTest, ABadValueIsRefusedNamingItsFieldAndTheOutputIsKept) {
  struct Case {
    const char* asset;
    const char* error;
  };
  // Rows go from the outermost value inwards, and the path in the message grows with the depth,
  // with indexes counted from 0. Names are case-sensitive, so "Applovin" is refused next to a
  // valid "AppLovin". Numbers must be whole and fit 32 bits: 1.5 fails, and 3000000000 is above
  // 2147483647. The mediation number 2 fails because only 0 and 1 have a name.
  const Case cases[] = {
      {R"([])", "AdSettingsData: the settings asset must be a JSON object"},
      {R"({"debugMode": 1})", "AdSettingsData: debugMode must be a boolean"},
      {R"({"rewardedMediation": "Random"})",
       "AdSettingsData: rewardedMediation must be one of \"OrderMediation\", \"PercentMediation\""},
      {R"({"bannerMediation": 2})",
       "AdSettingsData: bannerMediation must be one of \"OrderMediation\", \"PercentMediation\""},
      {R"({"mediationSettings": {}})", "AdSettingsData: mediationSettings must be an array of objects"},
      {R"({"mediationSettings": [3]})", "AdSettingsData: mediationSettings[0] must be an object"},
      {R"({"mediationSettings": [{"rewardedSettings": {}}]})", "AdSettingsData: mediationSettings[0].advertiser is missing"},
      {R"({"mediationSettings": [{"advertiser": "AppLovin"}, {"advertiser": "Applovin"}]})",
       "AdSettingsData: mediationSettings[1].advertiser must be one of \"Admob\", \"Vungle\", \"AdColony\", "
       "\"Chartboost\", \"Unity\", \"Heyzap\", \"AppLovin\", \"Facebook\", \"MoPub\", \"IronSource\", \"Pangle\""},
      {R"({"mediationSettings": [{"advertiser": 6, "rewardedSettings": {"order": 1.5}}]})",
       "AdSettingsData: mediationSettings[0].rewardedSettings.order must be a 32-bit integer"},
      {R"({"mediationSettings": [{"advertiser": 6, "bannerSettings": {"weight": 3000000000}}]})",
       "AdSettingsData: mediationSettings[0].bannerSettings.weight must be a 32-bit integer"},
      {R"({"mediationSettings": [{"advertiser": 6, "interstitialSettings": "1"}]})",
       "AdSettingsData: mediationSettings[0].interstitialSettings must be an object"},
      {R"({"advertiserSettings": [{"advertiser": "Pangle", "useSDK": "yes"}]})",
       "AdSettingsData: advertiserSettings[0].useSDK must be a boolean"},
      {R"({"advertiserSettings": [{"advertiser": "Pangle", "platformSettings": [{"platform": "Linux"}]}]})",
       "AdSettingsData: advertiserSettings[0].platformSettings[0].platform must be one of \"Android\", \"iOS\", \"Windows\""},
      {R"({"advertiserSettings": [{"advertiser": 4, "platformSettings": [{"appId": {"id": 5}}]}]})",
       "AdSettingsData: advertiserSettings[0].platformSettings[0].appId.id must be a string"},
  };
  for (const Case& c : cases) {
    AdSettings out;
    out.debugMode = true;  // a marker: a refused asset leaves the output as it was
    std::string error;
    // Each string is well-formed JSON, so json::parse succeeds and the refusal comes from
    // FromJson.
    EXPECT_FALSE(AdSettings::FromJson(json::parse(c.asset), out, error)) << c.asset;
    EXPECT_EQ(error, c.error) << c.asset;
    EXPECT_TRUE(out.debugMode) << c.asset;
    // The second entry of the "Applovin" row fails after a valid first one, so this also shows
    // that entries read before the error do not leak into the output.
    EXPECT_TRUE(out.mediationSettings.empty()) << c.asset;
  }
}

TEST(AdSettingsTest, EnabledNetworksComeInTheFixedCreationOrderAndOneWithoutMediationSettingsIsLeftOut) {
  // The enabled networks are listed as Pangle, AppLovin, Vungle, Unity-last, while Unity,
  // AppLovin, Pangle is expected, so the result cannot simply follow the asset. Unity appears
  // twice with opposite switches and its first entry, the enabled one, counts.
  json asset = json::parse(R"({
      "mediationSettings": [{"advertiser": "Pangle"}, {"advertiser": "AppLovin"}, {"advertiser": "Unity"},
                            {"advertiser": "Admob"}],
      "advertiserSettings": [{"advertiser": "Pangle", "useSDK": true}, {"advertiser": "AppLovin", "useSDK": true},
                             {"advertiser": "Admob", "useSDK": false}, {"advertiser": "Unity", "useSDK": true},
                             {"advertiser": "Vungle", "useSDK": true}, {"advertiser": "Unity", "useSDK": false}]})");
  AdSettings s;
  std::string error;
  ASSERT_TRUE(AdSettings::FromJson(asset, s, error)) << error;
  auto log = std::make_shared<engine::CaptureLogSink>();
  // Has to be in place before EnabledNetworks runs, because the message about Vungle is logged
  // during that call.
  engine::ScopedLogSink scoped(log);
  std::vector<SupportedAdvertisers> got;
  for (const auto& n : s.EnabledNetworks()) {
    EXPECT_EQ(n.mediation.advertiser, n.advertiser);
    got.push_back(n.advertiser);
  }
  // Vungle has no mediation settings; the second Unity entry is not its first.
  EXPECT_EQ(got, (std::vector<SupportedAdvertisers>{SupportedAdvertisers::Unity, SupportedAdvertisers::AppLovin,
                                                   SupportedAdvertisers::Pangle}));
  // The whole list is compared, so Admob, which has mediation settings but is switched off, must
  // be left out without a message.
  EXPECT_EQ(log->Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"AdSettingsData: Vungle is enabled without mediation settings and is left out"}));
}
