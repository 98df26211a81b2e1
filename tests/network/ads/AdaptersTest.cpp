// Each real adapter over its SDK stand-in: what reaches the caller at a reward, a close, a skip
// and a display failure, the load retries on game time, the eCPM it stores, the consents it
// passes on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "network/ads/CustomAppLovin.h"
#include "network/ads/CustomEngineAds.h"
#include "network/ads/CustomPangle.h"
#include "network/ads/ECPMManager.h"
#include "network/ads/EmptyCustomAds.h"
#include "network/client/EncryptedSave.h"
#include "sdk/ads/StandInAppLovin.h"
#include "sdk/ads/StandInEngineAds.h"
#include "sdk/ads/StandInPangle.h"
#include "tests/network/ads/AdsTestSupport.h"

using namespace network;
using testsupport::NetworkRow;

namespace {

// What the ad callbacks delivered, in order of arrival. The tests compare sizes as well as values,
// so a callback that comes twice is caught.
struct Seen {
  std::vector<std::pair<bool, std::string>> rewarded;
  std::vector<std::string> closed;
};

// Runs one adapter at a time and records its callbacks in seen_. The members are public because
// the row lambdas call Adapter through an AdaptersTest reference, which C++ does not allow for
// protected members from a derived test class.
class AdaptersTest : public testsupport::AdsTest {
 public:
  template <typename T>
  T* Adapter() {
    // Adapters are components on the Advertisements object, so this is of use only after Only has
    // started the ads with that network.
    return Advertisements::Instance().gameObject()->GetComponent<T>();
  }
  // Starts the ads with a single network, so whatever is loaded, shown or reported can only come
  // from its adapter.
  Advertisements& Only(SupportedAdvertisers advertiser) { return StartAds(testsupport::SettingsWith({{advertiser, 1, 1, 1}})); }
  // The callback appends to the fixture's seen_, so a loop over several networks has to clear it
  // for each row.
  void ShowRewarded(ICustomAds& adapter) {
    adapter.ShowRewardVideo([this](bool completed, const std::string& name) { seen_.rewarded.emplace_back(completed, name); });
  }
  void ShowInterstitial(ICustomAds& adapter) {
    adapter.ShowInterstitial([this](const std::string& name) { seen_.closed.push_back(name); });
  }
  Seen seen_;
};

}  // namespace

TEST_F(AdaptersTest, EachAdapterReportsTheRewardAndTheSkipWithItsNetworksName) {
  struct Row {
    SupportedAdvertisers advertiser;
    std::function<ICustomAds*(AdaptersTest&)> adapter;
    std::function<void()> earn, close;
    const char* name;
  };
  const Row rows[] = {
      {SupportedAdvertisers::AppLovin, [](AdaptersTest& t) -> ICustomAds* { return t.Adapter<CustomAppLovin>(); },
       [] { sdk::StandInAppLovin::Current().EarnReward(); }, [] { sdk::StandInAppLovin::Current().CloseAd(); }, "AppLovin"},
      {SupportedAdvertisers::Unity, [](AdaptersTest& t) -> ICustomAds* { return t.Adapter<CustomEngineAds>(); },
       [] { sdk::StandInEngineAds::Current().EarnReward(); }, [] { sdk::StandInEngineAds::Current().CloseAd(); }, "Unity"},
      {SupportedAdvertisers::Pangle, [](AdaptersTest& t) -> ICustomAds* { return t.Adapter<CustomPangle>(); },
       [] { sdk::StandInPangle::Current().Rewarded()->EarnReward(); },
       [] { sdk::StandInPangle::Current().Rewarded()->Close(); }, "Pangle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a new install, so stored values and loaded ads from the row before
    // cannot decide its outcome.
    NewInstall();
    seen_ = {};
    Only(row.advertiser);
    ICustomAds* adapter = row.adapter(*this);
    ASSERT_NE(adapter, nullptr);
    ASSERT_TRUE(adapter->IsRewardVideoAvailable());
    // Watched to the end, then closed: completed, once.
    ShowRewarded(*adapter);
    // Frames run after each step because the outcome of an SDK event is looked for only after the
    // engine has had frames to handle it.
    Frames();
    row.earn();
    Frames();
    row.close();
    Frames();
    // Exactly one entry after both the reward and the close: the two events together make one
    // report, not two.
    ASSERT_EQ(seen_.rewarded.size(), 1u);
    EXPECT_EQ(seen_.rewarded[0], std::make_pair(true, std::string(row.name)));
    // The next one is loaded after the close; closed without the reward: not completed.
    ASSERT_TRUE(adapter->IsRewardVideoAvailable());
    ShowRewarded(*adapter);
    Frames();
    row.close();
    Frames();
    ASSERT_EQ(seen_.rewarded.size(), 2u);
    EXPECT_EQ(seen_.rewarded[1], std::make_pair(false, std::string(row.name)));
    // An interstitial's close reports the name.
    ASSERT_TRUE(adapter->IsInterstitialAvailable());
    ShowInterstitial(*adapter);
    Frames();
    if (row.advertiser == SupportedAdvertisers::Pangle)
      sdk::StandInPangle::Current().Interstitial()->Close();
    else
      row.close();
    Frames();
    EXPECT_EQ(seen_.closed, std::vector<std::string>{row.name});
  }
}

TEST_F(AdaptersTest, PangleReportsAnEarnedRewardOnceAndNothingAtTheClose) {
  Only(SupportedAdvertisers::Pangle);
  CustomPangle* pangle = Adapter<CustomPangle>();
  ShowRewarded(*pangle);
  // The ad object is fetched once and kept, so the reward and the close below go to the same ad
  // even if the adapter loads another in between.
  auto ad = sdk::StandInPangle::Current().Rewarded();
  Frames();
  ad->EarnReward();
  Frames();
  // The report arrives at the reward, while the ad is still open; the close that follows must not
  // add a second one.
  ASSERT_EQ(seen_.rewarded.size(), 1u);
  EXPECT_TRUE(seen_.rewarded[0].first);
  ad->Close();
  Frames();
  EXPECT_EQ(seen_.rewarded.size(), 1u);
  EXPECT_EQ(pangle->request->extraInfo, CustomPangle::kRewardedExtra);
}

TEST_F(AdaptersTest, AnAdThatFailsToDisplayReportsNotCompletedOrClosedOnceForEveryAdapter) {
  struct Row {
    SupportedAdvertisers advertiser;
    const char* rewardedUnit;
    const char* interstitialUnit;
    std::function<sdk::AdUnitScript&()> script;
  } rows[] = {
      {SupportedAdvertisers::AppLovin, "vorlakin-rewarded", "vorlakin-interstitial",
       []() -> sdk::AdUnitScript& { return sdk::StandInAppLovin::Current().script; }},
      {SupportedAdvertisers::Unity, "Rewarded_Android", "Interstitial_Android",
       []() -> sdk::AdUnitScript& { return sdk::StandInEngineAds::Current().script; }},
      {SupportedAdvertisers::Pangle, "vorlakin-pangle-rewarded", "vorlakin-pangle-interstitial",
       []() -> sdk::AdUnitScript& { return sdk::StandInPangle::Current().script; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(AdvertiserName(row.advertiser));
    NewInstall();
    seen_ = {};
    Advertisements& ads = Only(row.advertiser);
    // Only one network is configured, so the first entry is the adapter under test.
    ICustomAds* adapter = ads.allAdvertisers.at(0).advertiserScript;
    // Queued after the start, so the ads load normally and fail only when they are shown.
    row.script().QueueDisplayFailure(row.rewardedUnit);
    row.script().QueueDisplayFailure(row.interstitialUnit);
    ShowRewarded(*adapter);
    ShowInterstitial(*adapter);
    Frames(4);
    ASSERT_EQ(seen_.rewarded.size(), 1u);
    // A rewarded ad that cannot be shown reports false, and an interstitial reports a plain close,
    // so a caller waiting for either one always gets its answer and can go on.
    EXPECT_FALSE(seen_.rewarded[0].first);
    EXPECT_EQ(seen_.rewarded[0].second, AdvertiserName(row.advertiser));
    EXPECT_EQ(seen_.closed, std::vector<std::string>{AdvertiserName(row.advertiser)});
    // A new ad is loaded for the next request.
    EXPECT_TRUE(adapter->IsRewardVideoAvailable());
  }
}

TEST_F(AdaptersTest, AppLovinStopsAfterTenFailedLoadsRetriesOnceOnFocusAndASuccessResetsTheCount) {
  auto& sdk = sdk::StandInAppLovin::Current();
  // Queued before Only, whose start sends the first load request. Ten failures use up the
  // automatic attempts and the eleventh is kept for the focus retry.
  sdk.script.QueueLoadFailures("vorlakin-rewarded", 11);
  Only(SupportedAdvertisers::AppLovin);
  CustomAppLovin* al = Adapter<CustomAppLovin>();
  // 240 seconds of game time leave room for more than ten attempts, so the count of 10 is the
  // adapter's limit and not the end of the wait.
  Seconds(20 * 12);
  EXPECT_EQ(sdk.script.LoadRequests("vorlakin-rewarded"), 10);
  EXPECT_EQ(al->retryNumberRewarded, 10);
  EXPECT_FALSE(al->IsRewardVideoAvailable());
  // Regaining focus tries once more (the 11th scripted failure), and the chain ends again.
  Engine().SetFocused(false);
  Engine().SetFocused(true);
  // Another minute passes without a twelfth request: regaining focus buys one attempt, not a new
  // series of ten.
  Seconds(20 * 3);
  EXPECT_EQ(sdk.script.LoadRequests("vorlakin-rewarded"), 11);
  // Once more: nothing scripted, so it loads and the count goes back to 0.
  Engine().SetFocused(false);
  Engine().SetFocused(true);
  Frames();
  EXPECT_EQ(sdk.script.LoadRequests("vorlakin-rewarded"), 12);
  EXPECT_TRUE(al->IsRewardVideoAvailable());
  // The count goes back to 0 only on a successful load, which gives later failures the full ten
  // attempts again.
  EXPECT_EQ(al->retryNumberRewarded, 0);
}

TEST_F(AdaptersTest, TheEngineAdapterAndPangleAlsoStopAfterTenFailedLoads) {
  struct Row {
    SupportedAdvertisers advertiser;
    const char* unit;
    std::function<sdk::AdUnitScript&()> script;
  } rows[] = {
      {SupportedAdvertisers::Unity, "Rewarded_Android",
       []() -> sdk::AdUnitScript& { return sdk::StandInEngineAds::Current().script; }},
      {SupportedAdvertisers::Pangle, "vorlakin-pangle-rewarded",
       []() -> sdk::AdUnitScript& { return sdk::StandInPangle::Current().script; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(AdvertiserName(row.advertiser));
    NewInstall();
    // Twenty failures are more than the ten attempts allowed, so the requests stop because of the
    // limit and not because a load succeeded.
    row.script().QueueLoadFailures(row.unit, 20);
    Advertisements& ads = Only(row.advertiser);
    Seconds(20 * 12);
    EXPECT_EQ(row.script().LoadRequests(row.unit), 10);
    EXPECT_FALSE(ads.allAdvertisers.at(0).advertiserScript->IsRewardVideoAvailable());
  }
}

// Revenue is per impression and eCPM per thousand, so 0.0032 is stored as 3.2. 0.025 would be 25,
// which is over the upper limit, and zero, negative and NaN revenue are dropped as well.
TEST_F(AdaptersTest, AppLovinStoresTheEcpmOfEachPaidRewardedImpressionWithinTheLimits) {
  struct Row {
    double revenue;
    const char* stored;  // nullptr: nothing stored
  } rows[] = {{0.0032, "3.2"}, {0.025, nullptr}, {0, nullptr}, {-0.001, nullptr}, {std::nan(""), nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.revenue);
    NewInstall();
    auto& sdk = sdk::StandInAppLovin::Current();
    sdk.revenuePerImpression = row.revenue;
    Only(SupportedAdvertisers::AppLovin);
    // Showing the ad is enough: the revenue comes with the impression, before any reward or close.
    ShowRewarded(*Adapter<CustomAppLovin>());
    Frames();
    // The value is kept per network name in the encrypted store, and an empty optional means
    // nothing was ever written for it.
    auto value = EncryptedSave::secureFetch<std::optional<wire::Decimal>>(ECPMManager::Key("AppLovin"));
    if (row.stored) {
      ASSERT_TRUE(value.has_value());
      // Compares decimals, so the stored value must be exactly 3.2 with no trace of the binary
      // rounding of 0.0032 * 1000.
      EXPECT_EQ(*value, *wire::Decimal::Parse(row.stored));
    } else {
      EXPECT_FALSE(value.has_value());
    }
  }
}

TEST_F(AdaptersTest, ConsentsReachEachSdkAsItExpectsThem) {
  // AppLovin: Unset counts as consent; do-not-sell only for a denied CCPA consent.
  Only(SupportedAdvertisers::AppLovin);
  EXPECT_TRUE(sdk::StandInAppLovin::Current().HasUserConsent());
  EXPECT_FALSE(sdk::StandInAppLovin::Current().DoNotSell());
  // A consent changed while the ads are running has to reach the SDK at once, without a restart.
  Advertisements::Instance().SetCCPAConsent(false);
  EXPECT_TRUE(sdk::StandInAppLovin::Current().DoNotSell());
  Advertisements::Instance().SetUserConsent(false);
  EXPECT_FALSE(sdk::StandInAppLovin::Current().HasUserConsent());

  // The engine adapter: an unset consent sends nothing for its group.
  using Meta = sdk::StandInEngineAds::MetaData;
  // The stored numbers are 1 for given and 2 for denied, as the "true" and "false" in the rows
  // show. User consent goes out under "gdpr" and CCPA consent under "privacy".
  struct Row {
    int consent, ccpa;  // -1: unset
    std::vector<Meta> sent;
  } rows[] = {
      {-1, -1, {}},
      {1, -1, {{"gdpr", "consent", "true"}}},
      {2, 1, {{"gdpr", "consent", "false"}, {"privacy", "consent", "true"}}},
      {-1, 2, {{"privacy", "consent", "false"}}},
  };
  for (const Row& row : rows) {
    NewInstall();
    // Written before Only, since the adapter passes the consents on when it starts. For -1 no key
    // is written, which is what unset means here.
    if (row.consent > 0) engine::Stores::Prefs().SetInt(Advertisements::kUserConsentKey, row.consent);
    if (row.ccpa > 0) engine::Stores::Prefs().SetInt(Advertisements::kCcpaConsentKey, row.ccpa);
    Only(SupportedAdvertisers::Unity);
    EXPECT_EQ(sdk::StandInEngineAds::Current().Metadata(), row.sent) << row.consent << " " << row.ccpa;
  }
  // Pangle: the same switches whatever the consents.
  NewInstall();
  // User consent is stored as denied, and the checks below still expect the GDPR switch on,
  // because this adapter does not look at the stored choice.
  engine::Stores::Prefs().SetInt(Advertisements::kUserConsentKey, 2);
  Only(SupportedAdvertisers::Pangle);
  EXPECT_TRUE(sdk::StandInPangle::Current().GdprConsent());
  EXPECT_FALSE(sdk::StandInPangle::Current().DoNotSell());
  EXPECT_FALSE(sdk::StandInPangle::Current().ChildDirected());
}

TEST_F(AdaptersTest, TheAppLovinLoadSuccessArrivesOnAWorkerThreadAndIsHandledOnTheMainThread) {
  auto& sdk = sdk::StandInAppLovin::Current();
  // A default id stands for no thread, so comparing against it later proves that the wrapped
  // handler ran at all.
  std::thread::id loadedOn;
  Only(SupportedAdvertisers::AppLovin);
  auto adapterHandler = sdk.events.rewardedLoaded;
  // Wraps the adapter's own handler to note the calling thread and then passes the event on. It
  // goes in after Only, which has registered that handler, so the first load is not seen here; the
  // reload after the close is.
  sdk.events.rewardedLoaded = [&](const std::string& unit) {
    loadedOn = std::this_thread::get_id();
    adapterHandler(unit);
  };
  CustomAppLovin* al = Adapter<CustomAppLovin>();
  ShowRewarded(*al);
  Frames();
  sdk.CloseAd();
  // The close reloads; the success came from another thread and only a later frame acts on it.
  ASSERT_TRUE(Engine().StepUntil([&] { return al->retryNumberRewarded == 1; }, 10));
  EXPECT_NE(loadedOn, std::thread::id());
  EXPECT_NE(loadedOn, std::this_thread::get_id());
  EXPECT_EQ(al->retryNumberRewarded, 1);
  // A count of 1 means the success has not been acted on yet. One more frame handles it on the
  // main thread and resets the count to 0.
  Frames(1);
  EXPECT_EQ(al->retryNumberRewarded, 0);
}

TEST_F(AdaptersTest, TheEightEmptyAdaptersHaveNothingReadyAndNeverCallBack) {
  engine::GameObject* go = engine::GameObject::Create("Empty");
  // All eight sit on one object and are reached through their common base, so the same checks run
  // on each.
  std::vector<EmptyCustomAds*> empty = {go->AddComponent<CustomAdmob>(),      go->AddComponent<CustomVungle>(),
                                        go->AddComponent<CustomAdColony>(),   go->AddComponent<CustomChartboost>(),
                                        go->AddComponent<CustomHeyzap>(),     go->AddComponent<CustomFacebook>(),
                                        go->AddComponent<CustomMoPub>(),      go->AddComponent<CustomIronSource>()};
  for (EmptyCustomAds* a : empty) {
    EXPECT_FALSE(a->IsRewardVideoAvailable() || a->IsInterstitialAvailable() || a->IsBannerAvailable() ||
                 a->BannerAlreadyUsed())
        << a->Description();
    ShowRewarded(*a);
    ShowInterstitial(*a);
  }
  // Gives a delayed callback time to arrive. None may, so a caller must check availability first
  // and not wait for an answer from these adapters.
  Frames();
  EXPECT_TRUE(seen_.rewarded.empty() && seen_.closed.empty());
}
