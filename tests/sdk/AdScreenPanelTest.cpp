// The program's full-screen ad: a countdown in unscaled time that earns a rewarded ad's reward,
// a skip that closes without it, and a close offered only once the countdown is over. The SDK
// stand-ins hand their shown ads to it.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "sdk/ads/AdScreenPanel.h"
#include "sdk/ads/StandInAppLovin.h"
#include "tests/support/TestEngine.h"

namespace {

struct Seen {
  int earned = 0, closed = 0;
};

sdk::AdScreenShow ShowFor(Seen& seen, bool rewarded) {
  return {"AppLovin", "unit", rewarded, [&seen] { ++seen.earned; }, [&seen] { ++seen.closed; }};
}

}  // namespace

TEST(AdScreenPanelTest, ARewardedAdEarnsAtTheEndOfTheCountdownAndClosesOnlyThen) {
  engine::TestEngine engine;
  Seen seen;
  sdk::AdScreenPanel* panel = sdk::AdScreenPanel::Open(ShowFor(seen, true));
  ASSERT_EQ(sdk::AdScreenPanel::Current(), panel);
  EXPECT_FALSE(panel->closeButton->gameObject()->activeSelf());
  panel->Close();  // not before the end
  engine.StepFrames(60 * 4);
  EXPECT_EQ(seen.earned, 0);
  EXPECT_EQ(seen.closed, 0);
  engine.StepFrames(61);
  EXPECT_TRUE(panel->CountdownOver());
  EXPECT_EQ(seen.earned, 1);
  EXPECT_TRUE(panel->closeButton->gameObject()->activeSelf());
  EXPECT_FALSE(panel->skipButton->gameObject()->activeSelf());
  panel->closeButton->Press();
  panel->Close();
  EXPECT_EQ(seen.closed, 1);
  EXPECT_EQ(sdk::AdScreenPanel::Current(), nullptr);
}

TEST(AdScreenPanelTest, ASkipClosesWithoutTheRewardAndAnInterstitialEarnsNothing) {
  engine::TestEngine engine;
  Seen seen;
  sdk::AdScreenPanel* panel = sdk::AdScreenPanel::Open(ShowFor(seen, true));
  engine.StepFrames(30);
  panel->skipButton->Press();
  EXPECT_EQ(seen.earned, 0);
  EXPECT_EQ(seen.closed, 1);

  Seen plain;
  sdk::AdScreenPanel* interstitial = sdk::AdScreenPanel::Open(ShowFor(plain, false));
  engine.StepFrames(60 * 6);
  interstitial->Close();
  EXPECT_EQ(plain.earned, 0);
  EXPECT_EQ(plain.closed, 1);
}

TEST(AdScreenPanelTest, WithThePresenterInstalledAShownAdOpensAPanel) {
  engine::TestEngine engine;
  sdk::AdScreenPanel::Install();
  auto& sdk = sdk::StandInAppLovin::Current();
  sdk.LoadRewardedAd("unit");
  ASSERT_TRUE(sdk.IsRewardedAdReady("unit"));
  sdk.ShowRewardedAd("unit");
  sdk::AdScreenPanel* panel = sdk::AdScreenPanel::Current();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Rewarded());
  EXPECT_TRUE(sdk.AdOnScreen());
  engine.StepFrames(60 * 5 + 2);
  panel->Close();
  EXPECT_FALSE(sdk.AdOnScreen());
}
