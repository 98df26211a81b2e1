/*
 * Checks the fail and complete screens: the coins credited on a fail, the skin reveal, and the
 * offer made once behind the first button, with or without a rewarded video. Tests store the skin
 * progress before Build, may raise the level's progress, then enter GameFail or GameComplete and
 * step frames to run the tweens. Four skins stored at 1 leave nothing to reveal, so the buttons
 * can be tested alone. Saved results are read back with Skins::Load.
 */
#include "tests/support/WindowTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/FailWindow.h"
#include "game/screens/GameCompleteWindow.h"

using game::GameState;
using vktest::WindowTest;

namespace {
// Keeps the callback instead of calling it, so a test decides when the video ends and with how
// many points by calling pending. A zero plays the part of a failed video.
struct FakeAds : game::IRewardedVideo {
  std::function<void(int)> pending;
  int shows = 0;
  void ShowRewardedVideo(bool isForPoints, std::function<void(int)> onPoints) override {
    EXPECT_TRUE(isForPoints);
    ++shows;
    pending = std::move(onPoints);
  }
};

void StoreSkins(std::array<float, 4> progress) {
  game::Skins s;
  s.Progress = progress;
  s.Save();
}

// Reads the object's own flag, so a button under a hidden parent still counts as active. An empty
// reference gives false.
bool Active(const engine::Ref<engine::Button>& b) { return b.Get() && b->gameObject()->activeSelf(); }
}  // namespace

TEST_F(WindowTest, FailScreenCreditsConsolationCoins) {
  Build();
  for (int drawn : {15, 29}) {
    coinAsset.reward = 4;  // coins of the level so far
    wallet.coins = 10;
    // Fixes the next random draw. With 15 the wallet goes from 10 to 25 while the text reads +19:
    // the level's 4 coins are shown, but not credited again here.
    engine.random().QueueInt(drawn);
    levels.level = 2;
    Set(GameState::GameFail);
    EXPECT_EQ(wallet.coins, 10 + drawn);
    EXPECT_EQ(canvas.fail->_coinsReward->text, "+" + std::to_string(4 + drawn));
    EXPECT_EQ(canvas.fail->_levelText->text, "Lvl 2");
  }
}

TEST_F(WindowTest, RevealUnlocksSelectsAndSaves) {
  // Skin 1 gains the score of 1.25 * 0.16 = 0.2. It needs only 0.1 to reach 1, so it unlocks and
  // the other 0.1 passes to skin 2.
  StoreSkins({1, 0.9f, 0, 0});
  levels.level = 3;  // factor 0.16
  Build();
  Set(GameState::Setup);
  progress.Raise(1.25f);  // score 0.2
  Set(GameState::GameFail);
  game::FailWindow* w = canvas.fail;
  EXPECT_TRUE(w->_slingshot->activeSelf());
  EXPECT_EQ(w->_mainImage->sprite(), "SkinMain1");
  EXPECT_EQ(w->_silhouetteImage->sprite(), "SkinSilhouette1");
  EXPECT_FLOAT_EQ(w->_mainImage->fillAmount(), 0.9f);
  Frames(18);  // the 0.3-second delay
  EXPECT_NEAR(w->_mainImage->fillAmount(), 0.9f, 0.01f);
  Frames(54);  // 0.9 seconds of fill
  EXPECT_FLOAT_EQ(w->_mainImage->fillAmount(), 1.0f);
  // The silhouette and background are checked one frame after the fill reaches 1.
  Frames(1);
  EXPECT_FALSE(w->_silhouetteImage->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(w->_back->color.b, 0.95f);
  game::Skins saved = game::Skins::Load();
  EXPECT_EQ(saved.CurrentNum, 1);
  EXPECT_FLOAT_EQ(saved.Progress[1], 1);
  EXPECT_NEAR(saved.Progress[2], 0.1f, 1e-5f);
  // The restart's GameSave does not distribute the score again.
  Frames(30);
  w->ClickFirstButton();
  w->ClickSecondButton();
  EXPECT_NEAR(game::Skins::Load().Progress[2], 0.1f, 1e-5f);
}

TEST_F(WindowTest, RevealWithoutUnlock) {
  StoreSkins({1, 0.5f, 0, 0});
  levels.level = 3;
  Build();
  progress.Raise(1.25f);
  Set(GameState::GameFail);
  // The delay of 18 frames, then 30 frames into the fill from 0.5 to 0.7. The value is on its way,
  // hence the wide tolerance.
  Frames(18 + 30);
  EXPECT_NEAR(canvas.fail->_mainImage->fillAmount(), 0.6f, 0.05f);
  Frames(35);
  EXPECT_NEAR(canvas.fail->_mainImage->fillAmount(), 0.7f, 1e-4f);
  EXPECT_TRUE(canvas.fail->_silhouetteImage->gameObject()->activeSelf());
  // Skin 1 stops short of 1, so the selection stays on skin 0.
  EXPECT_EQ(game::Skins::Load().CurrentNum, 0);
}

TEST_F(WindowTest, FailFirstButtonFadesInThenOffersOnce) {
  StoreSkins({1, 1, 1, 1});  // nothing to reveal
  Build();
  Set(GameState::GameFail);
  engine::Button* first = canvas.fail->_firstButton.Get();
  EXPECT_FALSE(first->interactable());  // taps only after the fade
  Frames(20);
  EXPECT_TRUE(first->interactable());
  EXPECT_EQ(engine::Tweens::Count(first->gameObject()), 1);  // its pulse
  // No package: the second button shows at once.
  first->Press();
  EXPECT_FALSE(Active(canvas.fail->_firstButton));
  EXPECT_TRUE(Active(canvas.fail->_secondButton));
  EXPECT_TRUE(canvas.fail->OfferTaken());
  canvas.fail->ClickFirstButton();  // a second offer is not made
  canvas.fail->_secondButton->Press();
  EXPECT_EQ(states.state, GameState::GameSave);
  EXPECT_EQ(levels.restarts, 1);
  // The first button is back, but not interactable: the offer is not made again on this screen.
  EXPECT_TRUE(Active(canvas.fail->_firstButton));
  EXPECT_FALSE(canvas.fail->_firstButton->interactable());
  // The offer stays taken after the restart: this click neither shows the second button nor
  // restarts again.
  canvas.fail->ClickFirstButton();
  EXPECT_FALSE(Active(canvas.fail->_secondButton));
  EXPECT_EQ(levels.restarts, 1);
}

TEST_F(WindowTest, VideoOfferShowsThePointsOnlyOnce) {
  StoreSkins({1, 1, 1, 1});
  FakeAds ads;
  // The finder returns the address of the local ads object, which therefore has to outlive every
  // use by the screen.
  game::RewardedVideoSource::SetFinder([&ads]() -> game::IRewardedVideo* { return &ads; });
  Build();
  Set(GameState::GameComplete);
  canvas.complete->ClickFirstButton();
  EXPECT_EQ(ads.shows, 1);
  EXPECT_FALSE(Active(canvas.complete->_secondButton));  // until the video ends
  ads.pending(37);
  EXPECT_TRUE(Active(canvas.complete->_secondButton));
  EXPECT_TRUE(canvas.complete->CoinsPanel->activeSelf());
  EXPECT_EQ(canvas.complete->CoinsText->text, "+37");
  // The fade-in that was running when the offer was taken does not bring the button back.
  Frames(30);
  canvas.complete->ClickFirstButton();
  EXPECT_EQ(ads.shows, 1);
  EXPECT_FALSE(Active(canvas.complete->_firstButton));
}

TEST_F(WindowTest, AFailedVideoShowsNoPoints) {
  StoreSkins({1, 1, 1, 1});
  FakeAds ads;
  game::RewardedVideoSource::SetFinder([&ads]() -> game::IRewardedVideo* { return &ads; });
  Build();
  Set(GameState::GameFail);
  Frames(20);
  canvas.fail->_firstButton->Press();
  ads.pending(0);
  // The second button must come even without points, or the player would be stuck on this screen.
  EXPECT_TRUE(Active(canvas.fail->_secondButton));
  EXPECT_FALSE(canvas.fail->CoinsPanel->activeSelf());
}

TEST_F(WindowTest, CompleteScreenCaptionAndEarlyTap) {
  StoreSkins({1, 0.2f, 0, 0});
  Build();
  levels.level = 5;  // advanced at completion: level 4 was just played
  Set(GameState::GameComplete);
  EXPECT_EQ(canvas.complete->_levelText->text, "Lvl 4 COMPLETE");
  engine::Button* first = canvas.complete->_firstButton.Get();
  EXPECT_TRUE(first->interactable());  // tappable at once, while transparent
  EXPECT_FLOAT_EQ(first->GetComponent<engine::Image>()->alpha(), 0);
  // 220 frames, about 3.7 seconds at 60 frames a second.
  Frames(60 * 3 + 40);  // caption, background and logo
  EXPECT_FLOAT_EQ(canvas.complete->_logo->transform().localScale().x, 1);
  EXPECT_TRUE(canvas.complete->_slingshot->activeSelf());
  first->Press();
  EXPECT_TRUE(Active(canvas.complete->_secondButton));
  canvas.complete->_secondButton->Press();
  EXPECT_EQ(levels.loads, 1);
}

TEST_F(WindowTest, TheRevealDiesWithItsWindow) {
  StoreSkins({1, 0.5f, 0, 0});
  Build();
  progress.Raise(1.0f);
  Set(GameState::GameFail);
  Frames(30);  // the fill is running
  EXPECT_GT(engine::Tweens::Count(canvas.fail), 0);
  // The count taken next covers all running tweens, so a reveal, pulse or fade left behind by any
  // window would show up in it.
  engine::DestroyImmediate(canvas.canvas->gameObject());
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
  Frames(120);  // nothing touches the destroyed screen
  EXPECT_EQ(game::Skins::Load().CurrentNum, 0);
}
