// The mediation layer over the SDK stand-ins: picks by order and by weight with scripted
// draws, banners that fail over, the ads switch, the consents and the server's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "network/ads/AdsController.h"
#include "network/ads/CustomAppLovin.h"
#include "network/ads/CustomEngineAds.h"
#include "sdk/ads/StandInAppLovin.h"
#include "sdk/ads/StandInEngineAds.h"
#include "sdk/ads/StandInPangle.h"
#include "tests/network/ads/AdsTestSupport.h"

using namespace network;
using testsupport::NetworkRow;
using testsupport::SettingsWith;
using A = SupportedAdvertisers;

namespace {

class AdvertisementsTest : public testsupport::AdsTest {
 protected:
  // Which network's SDK has the rewarded video on screen.
  static std::string OnScreen() {
    // The networks are asked in a fixed order and the first with an ad wins, so the answer is
    // clear only while one ad is open at a time. The engine's own ads are reported as "Unity".
    if (sdk::StandInAppLovin::Current().AdOnScreen()) return "AppLovin";
    if (sdk::StandInEngineAds::Current().AdOnScreen()) return "Unity";
    auto pangle = sdk::StandInPangle::Current().Rewarded();
    // Pangle keeps its ad as a separate object that may not exist, hence the null check.
    if (pangle && pangle->OnScreen()) return "Pangle";
    return "";
  }
  static std::vector<A> Names(const std::vector<Advertiser>& list) {
    std::vector<A> out;
    for (const Advertiser& a : list) out.push_back(a.advertiser);
    return out;
  }
};

}  // namespace

TEST_F(AdvertisementsTest, OrderModeShowsTheFirstReadyNetworkAndEqualOrdersKeepTheCreationOrder) {
  {
    // The three numbers after each network are its banner, interstitial and rewarded orders.
    // Rewarded picks use the last, and the lowest comes first.
    Advertisements& ads = StartAds(SettingsWith({{A::AppLovin, 0, 1, 1}, {A::Pangle, 0, 2, 2}}));
    ads.ShowRewardedVideo([](bool, const std::string&) {});
    EXPECT_EQ(OnScreen(), "AppLovin");
  }
  NewInstall();
  {
    // One failed load leaves AppLovin not ready when the video is requested, so the pick passes to
    // order 2.
    sdk::StandInAppLovin::Current().script.QueueLoadFailures("vorlakin-rewarded", 1);
    Advertisements& ads = StartAds(SettingsWith({{A::AppLovin, 0, 1, 1}, {A::Pangle, 0, 2, 2}}));
    ads.ShowRewardedVideo([](bool, const std::string&) {});
    EXPECT_EQ(OnScreen(), "Pangle");
  }
  NewInstall();
  {
    // Unity is created before AppLovin: with the same order it comes first.
    Advertisements& ads = StartAds(SettingsWith({{A::AppLovin, 0, 1, 1}, {A::Unity, 0, 1, 1}}));
    // AppLovin is named first in the settings, so the result shows that their sequence does not
    // settle a tie.
    EXPECT_EQ(Names(ads.GetRewardedAdvertisers()), (std::vector<A>{A::Unity, A::AppLovin}));
  }
}

// The draw is matched against the weights added up along the list, Pangle's 70 and then AppLovin's
// 30. Draws 0 to 69 fall to Pangle and 70 to 99 to AppLovin; rows 69 and 70 sit on either side of
// the boundary. A network that is not ready takes no part in the sum, so without AppLovin the
// total is 70.
TEST_F(AdvertisementsTest, PercentModeDrawsOverTheReadyNetworksWeights) {
  struct Row {
    int draw;
    bool appLovinReady;
    const char* shown;
  } rows[] = {{0, true, "Pangle"}, {69, true, "Pangle"}, {70, true, "AppLovin"}, {99, true, "AppLovin"},
              {0, false, "Pangle"}};
  for (const Row& row : rows) {
    NewInstall();
    if (!row.appLovinReady) sdk::StandInAppLovin::Current().script.QueueLoadFailures("vorlakin-rewarded", 1);
    Advertisements& ads = StartAds(SettingsWith(
        {{A::AppLovin, 0, 0, 1, 0, 0, 30}, {A::Pangle, 0, 0, 1, 0, 0, 70}}, SupportedMediation::PercentMediation));
    std::vector<std::int64_t> totals;
    // Recording the totals also proves that one show makes exactly one draw.
    ads.SetDraw([&](std::int64_t total) {
      totals.push_back(total);
      return std::int64_t{row.draw};
    });
    // The list keeps a network that is not ready; readiness matters only at the pick.
    EXPECT_EQ(Names(ads.GetRewardedAdvertisers()), (std::vector<A>{A::Pangle, A::AppLovin}));
    ads.ShowRewardedVideo([](bool, const std::string&) {});
    EXPECT_EQ(OnScreen(), row.shown) << row.draw;
    EXPECT_EQ(totals, std::vector<std::int64_t>{row.appLovinReady ? 100 : 70});
  }
  // Only the weight-30 network ready: the total is 30 and it is always chosen.
  NewInstall();
  sdk::StandInPangle::Current().script.QueueLoadFailures("vorlakin-pangle-rewarded", 1);
  Advertisements& ads = StartAds(SettingsWith({{A::AppLovin, 0, 0, 1, 0, 0, 30}, {A::Pangle, 0, 0, 1, 0, 0, 70}},
                                              SupportedMediation::PercentMediation));
  // The highest draw the total allows, 29 of 30, must still land on the one ready network.
  ads.SetDraw([](std::int64_t total) { return total - 1; });
  ads.ShowRewardedVideo([](bool, const std::string&) {});
  EXPECT_EQ(OnScreen(), "AppLovin");
}

TEST_F(AdvertisementsTest, ANegativeWeightNeverServesAndANamedNetworkOutsideTheListFallsBackToThePick) {
  Advertisements& ads = StartAds(SettingsWith({{A::AppLovin, 0, 0, 1, 0, 0, -5}, {A::Pangle, 0, 0, 2, 0, 0, 10}},
                                              SupportedMediation::PercentMediation));
  // A weight of -5 drops AppLovin from the list altogether, so it cannot lower the total or be
  // drawn.
  EXPECT_EQ(Names(ads.GetRewardedAdvertisers()), std::vector<A>{A::Pangle});
  ads.SetDraw([](std::int64_t) { return std::int64_t{0}; });
  int calls = 0;
  // AppLovin is asked for by name but is not in the list, so the weighted pick decides and Pangle
  // plays.
  ads.ShowRewardedVideo(A::AppLovin, [&](bool) { ++calls; });
  EXPECT_EQ(OnScreen(), "Pangle");
  sdk::StandInPangle::Current().Rewarded()->Close();
  Frames();
  // The callback must run once even though another network served the request and no reward was
  // earned.
  EXPECT_EQ(calls, 1);
}

TEST_F(AdvertisementsTest, ABannerThatFailsIsTriedOnTheNextNetworkAndAfterHideTheChainStops) {
  // Queued before the start, so that AppLovin's first banner load is the one that fails.
  sdk::StandInAppLovin::Current().script.QueueLoad("vorlakin-banner", sdk::AdLoadOutcome::Failed());
  Advertisements& ads = StartAds(SettingsWith({{A::AppLovin, 1, 1, 1}, {A::Unity, 2, 2, 2}, {A::Pangle, 0, 3, 3}}));
  // A banner order of 0 keeps Pangle out of the list, so the chain is AppLovin and then Unity.
  EXPECT_EQ(Names(ads.GetBannerAdvertisers()), (std::vector<A>{A::AppLovin, A::Unity}));
  ads.ShowBanner(BannerPosition::TOP, BannerType::Banner);
  Frames();
  EXPECT_TRUE(ads.IsBannerOnScreen());
  EXPECT_TRUE(sdk::StandInEngineAds::Current().BannerShown());
  // The position asked for must survive the failover: TOP reaches the second network as its top
  // centre.
  EXPECT_EQ(sdk::StandInEngineAds::Current().BannerPosition(), sdk::EngineAdsBannerPosition::TopCenter);

  ads.HideBanner();
  Frames();
  EXPECT_FALSE(ads.IsBannerOnScreen());
  EXPECT_FALSE(sdk::StandInEngineAds::Current().BannerShown());
  // A failure after the hide ends the chain: the engine network is not asked.
  sdk::StandInAppLovin::Current().script.QueueLoad("vorlakin-banner", sdk::AdLoadOutcome::Failed());
  ads.ShowBanner(BannerPosition::BOTTOM, BannerType::Banner);
  // Hidden before any frame runs, so the failure arrives when no banner is wanted any more.
  // Passing it on to Unity would bring up a banner the game has already hidden.
  ads.HideBanner();
  Frames();
  EXPECT_FALSE(sdk::StandInEngineAds::Current().BannerShown());
  EXPECT_FALSE(ads.IsBannerOnScreen());
}

TEST_F(AdvertisementsTest, RemoveAdsLoadsNoBannerWhileRewardedVideosStillPlay) {
  Advertisements& ads = StartAds();
  ads.RemoveAds(true);
  EXPECT_EQ(engine::Stores::Prefs().GetInt(Advertisements::kRemoveAdsKey), 1);
  EXPECT_FALSE(ads.IsBannerAvailable());
  ads.ShowBanner(BannerPosition::BOTTOM, BannerType::Banner);
  // Frames pass so that a banner wrongly requested would have time to appear.
  Frames();
  EXPECT_FALSE(ads.IsBannerOnScreen());
  EXPECT_FALSE(sdk::StandInAppLovin::Current().BannerShown("vorlakin-banner"));
  ASSERT_TRUE(ads.IsRewardVideoAvailable());
  ads.ShowRewardedVideo([](bool, const std::string&) {});
  EXPECT_EQ(OnScreen(), "AppLovin");
  ads.RemoveAds(false);
  // Clearing the switch must allow ads again in the same run, without a new start.
  EXPECT_TRUE(Advertisements::CanShowAds());
}

TEST_F(AdvertisementsTest, ConsentsAreStoredAsNumbersUnderTheirKeys) {
  EXPECT_FALSE(Advertisements::UserConsentWasSet());
  EXPECT_EQ(Advertisements::GetUserConsent(), UserConsent::Unset);
  Advertisements& ads = Advertisements::Instance();
  ads.SetUserConsent(true);
  ads.SetCCPAConsent(false);
  EXPECT_EQ(engine::Stores::Prefs().GetInt("UserConsent"), 1);
  // Deny is stored as 2 and Accept as 1, so a refusal remains distinct from a consent that was not
  // set.
  EXPECT_EQ(engine::Stores::Prefs().GetInt("CcpaConsent"), 2);
  EXPECT_EQ(Advertisements::GetCCPAConsent(), UserConsent::Deny);
  EXPECT_EQ(ads.gameObject()->name.str(), "MobieAdsScripts");
}

// The list {10, 6} puts Pangle before AppLovin and drops Unity, which it does not name. A lone
// {10}, an empty list and no list leave all three networks as they were. The unknown 42 is
// skipped, leaving AppLovin alone.
TEST_F(AdvertisementsTest, TheServersOrderIsTranslatedAndKeepsOnlyTheNetworksItNames) {
  struct Row {
    std::optional<std::vector<int>> mediation;
    std::vector<A> rewarded;  // after the update
  } rows[] = {
      {std::vector<int>{6}, {A::AppLovin}},
      {std::vector<int>{10}, {A::AppLovin, A::Unity, A::Pangle}},
      {std::vector<int>{10, 6}, {A::Pangle, A::AppLovin}},
      {std::vector<int>{}, {A::AppLovin, A::Unity, A::Pangle}},
      {std::nullopt, {A::AppLovin, A::Unity, A::Pangle}},
      {std::vector<int>{42, 6}, {A::AppLovin}},
  };
  for (const Row& row : rows) {
    NewInstall();
    Advertisements& ads = StartAds();
    // An empty result means there is nothing to apply; the update is then skipped and the shipped
    // order stands.
    std::optional<AdOrder> order = AdsController::TranslateMediation(row.mediation);
    if (order) {
      for (std::size_t k = 0; k < order->advertisers.size(); ++k) {
        // Positions count from 1 because an order of 0 would take the network out of the list.
        EXPECT_EQ(order->advertisers[k].rewardedSettings.Order(), int(k + 1));
        EXPECT_EQ(order->advertisers[k].bannerSettings.orderiOS, int(k + 1));
        // The weights stay at 0, as the translated order is applied in order mode, where they play
        // no part.
        EXPECT_EQ(order->advertisers[k].interstitialSettings.Weight(), 0);
      }
      EXPECT_EQ(order->rewardedMediation, SupportedMediation::OrderMediation);
      ads.UpdateSettings(*order);
    }
    EXPECT_EQ(Names(ads.GetRewardedAdvertisers()), row.rewarded);
  }
}

TEST_F(AdvertisementsTest, AnAssetWithoutNetworksHasNothingReadyAndALaterInitializeNeverCallsBack) {
  Advertisements::UseSettings(AdSettings{});
  int done = 0;
  Advertisements& ads = Advertisements::Instance();
  ads.Initialize([&] { ++done; });
  // With no network to wait for, the callback runs inside Initialize, before any frame.
  EXPECT_EQ(done, 1);
  // The layer is already started, so this callback is dropped; code that needs to know must ask
  // for the state instead of waiting.
  ads.Initialize([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(ads.IsRewardVideoAvailable());
}
