/*
 * Checks how a level's score turns into skin progress and how that progress is saved. Raised
 * progress values become a score through a factor that depends on the level. The score is then
 * spent once, either when the GameSave state comes or when the result screen's reveal selects a
 * skin, and it fills the skins in order. Most tests store a Skins record first, then make the
 * controller, and read the save again to see what would survive a restart.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/SkinTestSupport.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "game/skins/SkinController.h"
#include "game/skins/SkinReveal.h"

using game::GameState;
using game::SkinController;
using game::SkinReveal;
using game::Skins;

namespace {
class SkinTest : public ::testing::Test {
 protected:
  // The level is captured by value because the controller keeps the function after this call has
  // returned.
  std::unique_ptr<SkinController> Make(int level = 1) {
    return std::make_unique<SkinController>(states, progress, [level] { return level; });
  }
  static void Store(const Skins& s) { s.Save(); }
  // Reads the store and not the controller, so a change that was made in memory but never saved
  // fails the test.
  static Skins Saved() { return Skins::FromJson(engine::Stores::Save().GetJson("ProgressSkin")); }

  engine::TestEngine engine;
  vktest::FakeStateMachine states;
  engine::Event<float> progress;
};
}  // namespace

TEST_F(SkinTest, ScoreFactorPerLevel) {
  // The factor drops by 0.03 a level and stops at 0.1: level 5 gives 0.25 - 5 * 0.03 = 0.10, and
  // level 6 would give 0.07 but is held at 0.1.
  const std::pair<int, float> cases[] = {{1, 0.22f}, {2, 0.19f}, {3, 0.16f}, {4, 0.13f}, {5, 0.10f}, {6, 0.1f}, {40, 0.1f}};
  for (auto [level, factor] : cases) EXPECT_NEAR(SkinController::ScoreFactor(level), factor, 1e-6f) << level;
  auto skins = Make(1);
  progress.Raise(0.5f);
  progress.Raise(1.02f);  // replaced, not accumulated
  EXPECT_FLOAT_EQ(skins->Score(), 0.22f * 1.02f);
}

TEST_F(SkinTest, DistributionCases) {
  struct Case {
    const char* name;
    std::array<float, 4> before;
    float score;
    std::array<float, 4> after;
  };
  // Score goes to the first skin still locked, and what is left over moves on to the next. In the
  // second case 0.95 + 0.13 = 1.08, so that skin stops at 1 and 0.08 goes on. When no locked skin
  // is left, the remainder is dropped.
  const Case cases[] = {
      {"first level won", {1, 0, 0, 0}, 0.22f * 1.02f, {1, 0.2244f, 0, 0}},
      {"spills into the next", {1, 0.95f, 0, 0}, 0.13f, {1, 1, 0.08f, 0}},
      {"skips unlocked skins", {1, 1, 0.5f, 0}, 0.2f, {1, 1, 0.7f, 0}},
      {"all unlocked: discarded", {1, 1, 1, 1}, 0.2f, {1, 1, 1, 1}},
      {"remainder beyond the last is lost", {1, 1, 1, 0.9f}, 0.5f, {1, 1, 1, 1}},
      {"zero score", {1, 0.3f, 0, 0}, 0, {1, 0.3f, 0, 0}},
  };
  for (const Case& c : cases) {
    Skins s;
    s.Progress = c.before;
    SkinController::Distribute(s, c.score);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.Progress[i], c.after[i], 1e-5f) << c.name << " skin " << i;
  }
}

TEST_F(SkinTest, GameSaveDistributesAndSavesOnce) {
  auto skins = Make(1);
  progress.Raise(1.02f);
  states.SetState(GameState::GameSave);
  // Level 1 has a factor of 0.22, and 0.22 * 1.02 = 0.2244, which goes to skin 1 because skin 0 is
  // already unlocked.
  EXPECT_NEAR(Saved().Progress[1], 0.2244f, 1e-5f);
  states.SetState(GameState::GameSave);  // the score is spent
  EXPECT_NEAR(Saved().Progress[1], 0.2244f, 1e-5f);
}

TEST_F(SkinTest, SetupTellsTheSelectedSkinAndGetNewSkin) {
  Skins s;
  s.Progress = {1, 1, 0.4f, 0};
  s.CurrentNum = 1;
  Store(s);
  auto skins = Make();
  std::vector<int> told;
  skins->OnChangeSkinEvent.Add([&](int n) { told.push_back(n); });
  // Entering Setup announces the stored selection, so the listener has to be added before it.
  states.SetState(GameState::Setup);
  EXPECT_EQ(told, std::vector<int>{1});
  // Skin 2, at 0.4, is the first one not yet full, so it is the one being worked toward.
  EXPECT_EQ(skins->GetNewSkin(), 2);
  s.Progress = {1, 1, 1, 1};
  Store(s);
  // A new controller is made after the store has changed, so the answer comes from the new record.
  EXPECT_EQ(Make()->GetNewSkin(), SkinController::kNoSkin);
}

TEST_F(SkinTest, ShopSelectionSavesAtOnceAndRefusesLockedSkins) {
  Skins s;
  s.Progress = {1, 1, 0.5f, 0};
  Store(s);
  auto skins = Make();
  std::vector<int> told;
  skins->OnChangeSkinEvent.Add([&](int n) { told.push_back(n); });
  EXPECT_TRUE(skins->ChangeSkin(1));
  EXPECT_EQ(Saved().CurrentNum, 1);
  EXPECT_FALSE(skins->ChangeSkin(2));   // locked
  EXPECT_FALSE(skins->ChangeSkin(7));   // no such skin
  EXPECT_FALSE(skins->ChangeSkin(-1));
  EXPECT_EQ(Saved().CurrentNum, 1);
  // The refused choices must not be announced either, so one notice is expected for four calls.
  EXPECT_EQ(told, std::vector<int>{1});
}

// The result screen's reveal distributes at once and saves progress with the selection, so
// leaving the game on the result screen keeps a consistent record, and GameSave adds nothing.
TEST_F(SkinTest, RevealSavesProgressWithTheSelection) {
  Skins s;
  s.Progress = {1, 0.9f, 0, 0};
  Store(s);
  auto skins = Make(3);        // factor 0.16
  progress.Raise(1.25f);       // score 0.2
  auto reveal = SkinReveal::For(*skins, 4);
  ASSERT_TRUE(reveal);
  // Skin 1 has 0.9 and gets 0.2, which passes 1 and unlocks it. The 0.1 left over shows up in skin
  // 2 below.
  EXPECT_EQ(reveal->num, 1);
  EXPECT_TRUE(reveal->unlocks);
  ASSERT_TRUE(skins->SelectRevealedSkin(reveal->num));
  Skins saved = Saved();
  EXPECT_EQ(saved.CurrentNum, 1);
  EXPECT_FLOAT_EQ(saved.Progress[1], 1);
  EXPECT_NEAR(saved.Progress[2], 0.1f, 1e-5f);
  // The process ends here (quit on the result screen): a new controller reads the same record.
  skins.reset();
  auto next = Make(3);
  EXPECT_EQ(next->SkinData().CurrentNum, 1);
  EXPECT_TRUE(next->SkinData().IsUnlocked(1));
  // Or it goes on to GameSave, which must not distribute the score a second time.
  auto again = Make(3);
  progress.Raise(1.25f);
  again->SelectRevealedSkin(2);  // still locked: nothing selected, but the score is spent
  states.SetState(GameState::GameSave);
  // This is the 0.1 from the first reveal plus 0.2 from this one; counting the score twice would
  // give 0.5.
  EXPECT_NEAR(Saved().Progress[2], 0.3f, 1e-5f);
  EXPECT_EQ(Saved().CurrentNum, 1);
}

TEST_F(SkinTest, RevealPlans) {
  struct Case {
    const char* name;
    float stored, score;
    bool unlocks;
    float to, duration;
  };
  const Case cases[] = {
      {"unlocks with a residue", 0.9f, 0.2f, true, 1, 0.9f},
      {"fills without unlocking", 0.5f, 0.2f, false, 0.7f, 1},
      {"exactly one unlocks, as the record does", 0.75f, 0.25f, true, 1, 1},
      {"nothing scored", 0.3f, 0, false, 0.3f, 1},
  };
  for (const Case& c : cases) {
    // The duration is 1 less the residue: 0.9 + 0.2 overshoots by 0.1, so the fill takes 0.9.
    // Without a residue it stays 1.
    SkinReveal r = SkinReveal::Plan(1, c.stored, c.score);
    EXPECT_EQ(r.unlocks, c.unlocks) << c.name;
    EXPECT_NEAR(r.to, c.to, 1e-5f) << c.name;
    EXPECT_NEAR(r.duration, c.duration, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(r.from, c.stored) << c.name;
    // The reveal and the record agree on the unlock.
    Skins s;
    s.Progress = {1, c.stored, 0, 0};
    SkinController::Distribute(s, c.score);
    EXPECT_EQ(s.IsUnlocked(1), r.unlocks) << c.name;
  }
}

TEST_F(SkinTest, NothingToRevealWithoutAPictureOrALockedSkin) {
  Skins s;
  s.Progress = {1, 1, 1, 0.2f};
  Store(s);
  auto skins = Make();
  // The second argument is a number of pictures: with 3 the valid ones are 0 to 2, while the next
  // skin to unlock is 3.
  EXPECT_FALSE(SkinReveal::For(*skins, 3));  // skin 3 has no picture set
  EXPECT_TRUE(SkinReveal::For(*skins, 4));
  s.Progress = {1, 1, 1, 1};
  Store(s);
  EXPECT_FALSE(SkinReveal::For(*Make(), 4));
}

TEST_F(SkinTest, DestroyRemovesBothSubscriptions) {
  auto skins = Make();
  // The constructor subscribes once to each event, and Destroy must bring both back to zero so
  // that neither calls a controller that is gone.
  EXPECT_EQ(progress.Count(), 1u);
  EXPECT_EQ(states.changed.Count(), 1u);
  skins->Destroy();
  EXPECT_EQ(progress.Count(), 0u);
  EXPECT_EQ(states.changed.Count(), 0u);
  skins.reset();  // a second teardown is harmless
}
