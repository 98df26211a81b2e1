// The ads controller over the mediation layer and the SDK stand-ins, for a guest: pricing in
// decimal with its truncations, the rewarded, interstitial and minimum-reward flows, the
// popups, one ad at a time with exactly one callback per caller, and the web-ad panel's rule.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/ads/AdsController.h"
#include "network/ads/AdsRewardManager.h"
#include "network/ads/ECPMManager.h"
#include "network/ads/IWebAdPanel.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/GameSettings.h"
#include "network/client/UserController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "sdk/ads/StandInAppLovin.h"
#include "tests/network/ads/AdsTestSupport.h"

using namespace network;
using testsupport::SettingsWith;
using A = SupportedAdvertisers;

namespace {

wire::Decimal D(const char* text) { return *wire::Decimal::Parse(text); }

// Build puts this on the controller's own object and never hands it over, so the counters also
// depend on the controller finding the panel there by itself.
class FakePanel : public engine::Component, public IWebAdPanel {
 public:
  // Reports success every time, so shown counts the controller's requests, whatever a real web
  // view would have done.
  bool ShowPanel() override {
    ++shown;
    return true;
  }
  void DestroyWebView() override { ++destroyed; }
  void StartWebView() override { ++started; }
  int shown = 0, destroyed = 0, started = 0;
};

class AdsControllerTest : public testsupport::AdsTest {
 protected:
  // The package's pieces the controller uses, the server settings applied and the ads started.
  void Build(std::optional<AdSettings> ads = std::nullopt, GameSettings settings = GameSettings::Defaults()) {
    // The replacement settings go in before any object exists; without them the layer starts from
    // the shipped asset.
    if (ads) Advertisements::UseSettings(std::move(ads));
    engine::GameObject* root = engine::GameObject::Create("QuosaGames");
    // The root stays inactive while the pieces are attached, so popupManager is already set when
    // the whole hierarchy is activated at once.
    root->SetActive(false);
    canvas_ = engine::Ui::CreateCanvas("PackageCanvas", 10);
    popup_ = BuildPopupView(canvas_->transform()).manager;
    users_ = engine::GameObject::Create("UserController", &root->transform())->AddComponent<UserController>();
    engine::GameObject* adsObject = engine::GameObject::Create("Ads", &root->transform());
    controller_ = adsObject->AddComponent<AdsController>();
    panel_ = adsObject->AddComponent<FakePanel>();
    controller_->popupManager = popup_;
    root->SetActive(true);
    settings.Version = 1;
    // Applying the settings is what starts the ads layer, so it follows activation, when the
    // controller is there to react. The frames after it let the first loads arrive.
    GameSettings::Initialize(settings);
    Frames();
  }
  // The callback holds its list through a shared pointer captured by value, so a late answer still
  // lands in the right list after calls_ has grown or been cleared. A list rather than a single
  // number makes a second callback visible: {200, 200} would not equal {200}.
  int* Show() {
    calls_.push_back(std::make_shared<std::vector<int>>());
    auto got = calls_.back();
    controller_->ShowRewardedVideo(true, [got](int points) { got->push_back(points); });
    return nullptr;
  }
  // An index without a matching Show throws from at(). An empty list means that the caller has not
  // been answered yet.
  const std::vector<int>& Got(std::size_t i = 0) const { return *calls_.at(i); }
  // Gives an empty string both when no popup is shown and when the title has no text object.
  std::string PopupTitle() const { return popup_->isShown() && popup_->POPUP_TITLE.Get() ? popup_->POPUP_TITLE->text : ""; }
  int GuestPoints() const { return AccountManager::GetLocalPoints().Points; }
  void Watch() {
    Frames();
    sdk::StandInAppLovin::Current().EarnReward();
    Frames();
    sdk::StandInAppLovin::Current().CloseAd();
    Frames();
  }

  engine::Canvas* canvas_ = nullptr;
  PopupManager* popup_ = nullptr;
  UserController* users_ = nullptr;
  AdsController* controller_ = nullptr;
  FakePanel* panel_ = nullptr;
  // One list per Show, in call order. Build does not empty it, so a test that builds more than
  // once must clear it itself.
  std::vector<std::shared_ptr<std::vector<int>>> calls_;
};

}  // namespace

// The expected base is the exchange rate times the eCPM over 1000, and the share is applied
// afterwards: 1000000 * 3.2 / 1000 = 3200, and 3200 * 0.4 = 1280. Both steps drop fractions. 90 *
// 0.7 gives 62 because 0.7 as a double lies slightly under 0.7. With the largest rate, 3200000000
// is clamped to 2147483647 first, and 0.4 of that is 858993458.8, cut to 858993458.
TEST_F(AdsControllerTest, PricesAViewInDecimalWithItsTruncations) {
  struct Row {
    const char* what;
    const char* rate;
    double share;
    const char* storedAppLovin;  // nullptr: none
    const char* storedPangle;
    std::string advertiser;
    bool interstitial;
    int base, points;
    const char* eCPM;
    bool disabled = false;
  } rows[] = {
      {"no stored eCPM", "1000000", 0.4, nullptr, nullptr, "AppLovin", false, 500, 200, "0.5"},
      {"stored 3.2", "1000000", 0.4, "3.2", nullptr, "AppLovin", false, 3200, 1280, "3.2"},
      {"an interstitial uses the default", "1000000", 0.4, "3.2", nullptr, "AppLovin", true, 500, 200, "0.5"},
      {"Pangle uses its default", "1000000", 0.4, "3.2", "3.2", "Pangle", false, 1000, 400, "1"},
      {"an empty name uses the default", "1000000", 0.4, nullptr, nullptr, "", false, 500, 200, "0.5"},
      {"a share of 0.7 on 90", "180000", 0.7, nullptr, nullptr, "AppLovin", false, 90, 62, "0.5"},
      {"clamped before the share", "1000000000000", 0.4, "3.2", nullptr, "AppLovin", false, 2147483647, 858993458,
       "3.2"},
      {"disabled", "1000000", 0.4, "3.2", nullptr, "AppLovin", false, 0, 0, "0", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row needs empty stores, or the 3.2 saved by one row would price a later row that
    // expects the default.
    NewInstall();
    GameSettings s;
    s.PointsExchangeRateUSD = D(row.rate);
    s.REWARDED_EARNINGS_TO_POINTS = s.INTERSTITIAL_EARNINGS_TO_POINTS = row.share;
    s.IsDisabled = row.disabled;
    s.Version = 1;
    GameSettings::SaveSettings(s);
    if (row.storedAppLovin) ECPMManager::SaveECPM(A::AppLovin, D(row.storedAppLovin));
    // Pangle's value is written straight under its key, so the row proves that a stored eCPM is
    // present and still passed over: the expected price uses 1, not 3.2.
    if (row.storedPangle) EncryptedSave::secureSave(ECPMManager::Key("Pangle"), D(row.storedPangle));
    RewardData base = AdsRewardManager::calculatePoints(row.advertiser, row.interstitial);
    EXPECT_EQ(base.points, row.base);
    EXPECT_EQ(base.eCPM, D(row.eCPM));
    // Both shares hold the same number, so a difference between the rewarded and interstitial rows
    // can come only from the eCPM chosen.
    RewardData user = row.interstitial ? AdsRewardManager::getPointsForInterstitial(row.advertiser)
                                       : AdsRewardManager::getPointsForRewarded(row.advertiser);
    EXPECT_EQ(user.points, row.points);
    EXPECT_EQ(user.eCPM, base.eCPM);
  }
}

// The cap of 20000 comes first and the doubling second, so 858993458 with a double bonus is told
// as 40000. Doubling before the cap would give 20000.
TEST_F(AdsControllerTest, TheCallerIsToldWhatWasGrantedAfterTheCapDoubledOnlyForADoubleBonus) {
  struct Row {
    int registered;
    bool doubled;
    int told;
  } rows[] = {{200, false, 200}, {200, true, 400}, {858993458, false, 20000}, {858993458, true, 40000}, {25, false, 25}};
  for (const Row& row : rows)
    EXPECT_EQ(AdsController::PointsForCaller(row.registered, row.doubled), row.told) << row.registered << row.doubled;
}

TEST_F(AdsControllerTest, AtCreationConsentIsAcceptedWhenUnsetAdsAreAllowedAndTheLayerWaitsForTheSettings) {
  engine::GameObject* go = engine::GameObject::Create("Ads");
  // The object is active here, unlike in Build, so the controller's start-up work has to be done
  // by the time AddComponent returns.
  auto* c = go->AddComponent<AdsController>();
  EXPECT_EQ(Advertisements::GetUserConsent(), UserConsent::Accept);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(engine::Stores::Prefs().GetInt(Advertisements::kRemoveAdsKey, -1), 0);
  EXPECT_FALSE(Advertisements::initialized());
  Frames();
  EXPECT_FALSE(c->canDisplayAds);
  // No frames are stepped after this, so the layer must start and the controller must allow ads
  // within the call itself.
  GameSettings::Initialize(GameSettings::Defaults());
  EXPECT_TRUE(Advertisements::initialized());
  EXPECT_TRUE(c->canDisplayAds);
  // A consent already given stays.
  NewInstall();
  // The refusal is stored before the controller exists, so its creation meets a consent that is
  // already set and must leave it as Deny.
  Advertisements::Instance().SetUserConsent(false);
  engine::GameObject::Create("Ads")->AddComponent<AdsController>();
  EXPECT_EQ(Advertisements::GetUserConsent(), UserConsent::Deny);
}

TEST_F(AdsControllerTest, AWatchedVideoRegistersItsPriceForTheGuestAndTheCallerSeesThePoints) {
  Build();
  ASSERT_TRUE(controller_->canDisplayAds);
  // The first impression pays nothing usable, so no eCPM is stored for it.
  sdk::StandInAppLovin::Current().revenuePerImpression = 0;
  Show();
  EXPECT_EQ(panel_->destroyed, 1);  // the web view goes before the ad
  Watch();
  // With nothing stored, the default eCPM of 0.5 applies: 500 base points, of which the 0.4 share
  // is 200.
  EXPECT_EQ(Got(), std::vector<int>{200});
  EXPECT_EQ(GuestPoints(), 200);
  // A paid impression stores its eCPM as it shows: this view is priced at 3.2.
  sdk::StandInAppLovin::Current().revenuePerImpression = 0.0032;
  // 0.0032 per impression is 3.2 per thousand, so the view is worth 1280, and the guest's total
  // becomes 200 + 1280 = 1480.
  Show();
  Watch();
  EXPECT_EQ(Got(1), std::vector<int>{1280});
  EXPECT_EQ(GuestPoints(), 1480);
}

TEST_F(AdsControllerTest, ASkippedVideoShowsSkippedAndGivesZero) {
  Build();
  Show();
  Frames();
  // The ad closes without EarnReward, which is the one step that separates this from Watch.
  sdk::StandInAppLovin::Current().CloseAd();
  Frames();
  EXPECT_EQ(Got(), std::vector<int>{0});
  EXPECT_EQ(PopupTitle(), "Skipped..");
  EXPECT_EQ(GuestPoints(), 0);
}

TEST_F(AdsControllerTest, WithNoAdReadyTheMinimumRewardIsRegisteredEvenWhenTheGameIsDisabled) {
  struct Row {
    bool disabled;
  } rows[] = {{false}, {true}};
  for (const Row& row : rows) {
    NewInstall();
    // The list of the previous row must go, because Got() reads the first one.
    calls_.clear();
    GameSettings s;
    s.IsDisabled = row.disabled;
    // Settings without networks leave nothing to show, so the request goes straight to the minimum
    // reward of 25.
    Build(AdSettings{}, s);
    Show();
    Frames();
    EXPECT_EQ(Got(), std::vector<int>{25});
    EXPECT_EQ(GuestPoints(), 25);
  }
}

// The ad still plays here; it is the price that becomes zero. The minimum reward, by contrast, is
// paid even when disabled.
TEST_F(AdsControllerTest, WhenDisabledAWatchedVideoRegistersNothingAndGivesZero) {
  GameSettings s;
  s.IsDisabled = true;
  Build(std::nullopt, s);
  Show();
  Watch();
  EXPECT_EQ(Got(), std::vector<int>{0});
  EXPECT_EQ(GuestPoints(), 0);
}

TEST_F(AdsControllerTest, WithoutEnergyTheEnergyPopupShowsAndNoAdPlays) {
  Build();
  while (AccountManager::HasEnergy()) AccountManager::UseEnergy();
  Show();
  Frames();
  // A refused request still answers its caller, with zero, so a game waiting on the callback is
  // not left hanging.
  EXPECT_EQ(Got(), std::vector<int>{0});
  EXPECT_EQ(PopupTitle(), "No energy..");
  EXPECT_FALSE(sdk::StandInAppLovin::Current().AdOnScreen());
}

TEST_F(AdsControllerTest, ASecondRequestWhileAnAdIsOnScreenIsRefusedAtOnceAndEachCallerHearsOnce) {
  Build();
  Show();
  Show();
  // No frame has passed since the second request, so the refusal must come from inside the call,
  // and it opens no popup.
  EXPECT_EQ(Got(1), std::vector<int>{0});
  EXPECT_EQ(PopupTitle(), "");
  Watch();
  // The refused request must not disturb the first one, which still gets its full price.
  EXPECT_EQ(Got(0), std::vector<int>{1280});
  EXPECT_EQ(Got(1), std::vector<int>{0});
  // A display failure ends the request too: one callback, the skip path.
  sdk::StandInAppLovin::Current().script.QueueDisplayFailure("vorlakin-rewarded");
  Show();
  Frames();
  EXPECT_EQ(Got(2), std::vector<int>{0});
  // The failed ad must also release the one-at-a-time guard, or later requests would be refused.
  EXPECT_FALSE(controller_->AdOnScreen());
}

TEST_F(AdsControllerTest, AnInterstitialInPlaceOfAVideoIsPricedAtTheDefault) {
  // Only interstitials: the rewarded order of every network is 0.
  Build(SettingsWith({{A::AppLovin, 0, 1, 0}}));
  // Were this stored eCPM used, the caller would get 1280. The 200 expected below shows that it is
  // passed over for an interstitial.
  ECPMManager::SaveECPM(A::AppLovin, D("3.2"));
  Show();
  Frames();
  ASSERT_TRUE(sdk::StandInAppLovin::Current().AdOnScreen());
  // Closing is enough here: an interstitial has no reward step, so the close itself pays.
  sdk::StandInAppLovin::Current().CloseAd();
  Frames();
  EXPECT_EQ(Got(), std::vector<int>{200});
}

TEST_F(AdsControllerTest, AGuestSeesTheWebAdPanelAtMostOncePer1440MinutesTheFirstCheckSayingNo) {
  // With no networks, each Show ends in the minimum reward without an ad, which leaves the panel's
  // time rule as the only thing that varies.
  Build(AdSettings{});
  Show();  // the first check only records a time long past
  Frames();
  EXPECT_EQ(panel_->shown, 0);
  Show();
  Frames();
  EXPECT_EQ(panel_->shown, 1);
  Show();
  Frames();
  EXPECT_EQ(panel_->shown, 1);
  // One minute beyond the limit, on the engine's clock, so the test does not wait in real time.
  Engine().clock().Advance(std::chrono::minutes(1441));
  Show();
  Frames();
  EXPECT_EQ(panel_->shown, 2);
  // The web view is started once over the whole run, not once per showing.
  EXPECT_EQ(panel_->started, 1);
}

TEST_F(AdsControllerTest, TheDebugOperationsLogWhatTheyGrantedAndShowAndHideBanners) {
  Build();
  controller_->ShowRewardedVideoForPoints();
  Watch();
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Info, "Test rewarded video has been shown, 1280 Game Points have been granted."));
  // The interstitial is priced at the default, hence 200 in its log line against 1280 for the
  // video.
  controller_->ShowInterstitialForPoints();
  Frames();
  sdk::StandInAppLovin::Current().CloseAd();
  Frames();
  EXPECT_TRUE(Engine().log().Contains(engine::LogLevel::Info,
      "Test interstitial video AS REWARDED AD has been shown, 200 Game Points have been granted."));
  controller_->ShowBanner(true);
  Frames();
  EXPECT_TRUE(Advertisements::Instance().IsBannerOnScreen());
  EXPECT_EQ(sdk::StandInAppLovin::Current().BannerPosition("vorlakin-banner"), sdk::AppLovinBannerPosition::BottomCenter);
  controller_->ShowBanner(false);
  // Hiding takes effect within the call, whereas showing needed frames for the banner to load.
  EXPECT_FALSE(Advertisements::Instance().IsBannerOnScreen());
}

TEST_F(AdsControllerTest, ASignedInViewThatMeetsANetworkErrorGivesZeroAndNoPanel) {
  Build();
  wire::User u;
  u.Email = "player@vorlakin.test";
  // Setting an account takes the points off the guest's local path, so the answer now depends on a
  // request to the server.
  AccountManager::SetAccount(u, "email", std::nullopt);
  Show();
  Watch();
  // The test settings' server does not answer: the points wait to be sent again, and the
  // caller is told nothing was granted.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The request fails in real time, not game time, so the loop steps frames and polls HTTP until
  // the callback comes. If 20 seconds pass first, the list is still empty and the expectation
  // fails instead of the test hanging.
  while (Got().empty() && std::chrono::steady_clock::now() < until) {
    Engine().Step(1.0 / 60);
    engine::HttpClient::Instance().Poll(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Got(), std::vector<int>{0});
  EXPECT_EQ(panel_->shown, 0);
}

TEST_F(AdsControllerTest, ASignedInUserSeesTheWebAdPanelOnlyWhenTheServerGrantedTheDoubleBonus) {
  Build(AdSettings{});
  wire::User u;
  u.Email = "player@vorlakin.test";
  AccountManager::SetAccount(u, "email", std::nullopt);
  controller_->CheckAndShowDoubleBonusScreen(false);
  EXPECT_EQ(panel_->shown, 0);
  controller_->CheckAndShowDoubleBonusScreen(true);
  // Two calls in a row both show the panel: the guest's 1440-minute limit does not hold for a
  // signed-in user.
  controller_->CheckAndShowDoubleBonusScreen(true);
  EXPECT_EQ(panel_->shown, 2);
}
