// The survey SDK stand-in: the key form, the start, what is on offer, the offer wall, a survey
// completed with its reward or rejected, and its offer-wall panel.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "sdk/surveys/OfferWallPanel.h"
#include "sdk/surveys/StandInSurveySdk.h"
#include "tests/support/TestEngine.h"

using sdk::ScriptedSurvey;
using sdk::StandInSurveySdk;

namespace {
constexpr const char* kKey = "0f8e2a41-7c3d-4b9e-a1f0-5d6c7b8a9e10";

struct Events {
  std::vector<int> rewards;
  int rejections = 0;
  void Attach(StandInSurveySdk& s) {
    s.AddSurveyCompleted([this](int r) { rewards.push_back(r); });
    s.AddUserRejectedSurvey([this] { ++rejections; });
  }
};

// The third value is the reward and the last marks a screen-out: taking "a" pays 150, while the 80
// of "b" is never paid.
std::vector<ScriptedSurvey> Two() { return {{"a", "A", 150, 5, false}, {"b", "B", 80, 3, true}}; }
}  // namespace

TEST(SurveyApiKey, TheFormIsEightFourFourFourTwelveHexDigits) {
  // A good key has 32 digits and 4 dashes, 36 characters, in either letter case. The last three
  // rows are also 36 long, so a length check alone would let them through.
  struct Row {
    const char* key;
    bool ok;
  } rows[] = {{kKey, true},
              {"0F8E2A41-7C3D-4B9E-A1F0-5D6C7B8A9E10", true},
              {"", false},
              {"0f8e2a41-7c3d-4b9e-a1f0-5d6c7b8a9e1", false},    // 35
              {"0f8e2a41-7c3d-4b9e-a1f0-5d6c7b8a9e100", false},  // 37
              {"0f8e2a417-c3d-4b9e-a1f0-5d6c7b8a9e10", false},   // a dash moved
              {"0f8e2a41-7c3d-4b9e-a1f0-5d6c7b8a9eg0", false},   // not hexadecimal
              {"0f8e2a41+7c3d-4b9e-a1f0-5d6c7b8a9e10", false}};
  for (const Row& r : rows) EXPECT_EQ(sdk::IsSurveyApiKeyForm(r.key), r.ok) << r.key;
}

TEST(StandInSurveySdk, OffersNothingUntilStartedWithAKeyOfTheRightForm) {
  engine::TestEngine engine;
  StandInSurveySdk s(Two());
  EXPECT_FALSE(s.IsSurveyAvailable());
  EXPECT_FALSE(s.Start({"not-a-key", true, true, true}));
  EXPECT_FALSE(s.IsStarted());
  EXPECT_FALSE(s.IsSurveyAvailable());
  EXPECT_TRUE(engine.log().Contains(engine::LogLevel::Error, "API key"));
  // The logged error names the problem but must not repeat the rejected key.
  EXPECT_FALSE(engine.log().Contains(engine::LogLevel::Error, "not-a-key"));
  ASSERT_TRUE(s.Start({kKey, true, true, false}));
  EXPECT_TRUE(s.IsSurveyAvailable());
  EXPECT_FALSE(s.StartedWith()->releaseMode);
  // Availability needs both the switch and a survey on the list, so each is taken away while the
  // other is in place.
  s.SetAvailable(false);
  EXPECT_FALSE(s.IsSurveyAvailable());
  s.SetAvailable(true);
  s.SetSurveys({});
  EXPECT_FALSE(s.IsSurveyAvailable());
}

TEST(StandInSurveySdk, TheWallCompletesWithTheRewardOrRejects) {
  StandInSurveySdk s(Two());
  Events e;
  e.Attach(s);
  ASSERT_TRUE(s.Start({kKey, true, true, true}));
  EXPECT_FALSE(s.TakeSurvey("a")) << "the wall is closed";
  s.ShowOfferWall();
  EXPECT_TRUE(s.IsOfferWallShown());
  EXPECT_FALSE(s.TakeSurvey("zz"));
  EXPECT_TRUE(s.TakeSurvey("a"));
  EXPECT_EQ(e.rewards, std::vector<int>{150});
  ASSERT_EQ(s.Surveys().size(), 1u);  // a survey taken is gone
  // A screen-out still returns true, but it raises a rejection and keeps the survey listed, which
  // is why "b" can be left next. That makes two rejections.
  EXPECT_TRUE(s.TakeSurvey("b"));     // screened out
  EXPECT_TRUE(s.LeaveSurvey("b"));
  EXPECT_EQ(e.rejections, 2);
  EXPECT_EQ(s.Surveys().size(), 1u);  // one left stays on offer
  s.HideOfferWall();
  EXPECT_FALSE(s.IsOfferWallShown());
  EXPECT_EQ(s.WallShowings(), 1);
}

TEST(StandInSurveySdk, RemovedHandlersAreNotCalled) {
  StandInSurveySdk s(Two());
  int calls = 0;
  auto id = s.AddSurveyCompleted([&](int) { ++calls; });
  auto rid = s.AddUserRejectedSurvey([&] { ++calls; });
  s.RemoveSurveyCompleted(id);
  s.RemoveUserRejectedSurvey(rid);
  // Both events are raised directly, without a start or a wall, so only the removals can keep the
  // count at 0.
  s.RaiseCompleted(5);
  s.RaiseRejected();
  EXPECT_EQ(calls, 0);
}

TEST(OfferWallPanel, FollowsTheWallAndItsButtonsDriveTheSdk) {
  engine::TestEngine engine;
  auto standIn = std::make_shared<StandInSurveySdk>(Two());
  // This must come before the panel is built, because the builder receives only a parent transform
  // and no SDK.
  sdk::ScopedSurveySdk scoped(standIn);
  Events e;
  e.Attach(*standIn);
  ASSERT_TRUE(standIn->Start({kKey, true, true, true}));
  engine::Canvas* canvas = engine::Ui::CreateCanvas("Canvas");
  engine::GameObject* holder = sdk::BuildOfferWallPanel(canvas->transform());
  auto* panel = holder->GetComponent<sdk::OfferWallPanel>();
  engine.StepFrames(2);
  EXPECT_FALSE(panel->panel->activeSelf());
  standIn->ShowOfferWall();
  engine.StepFrames(1);
  EXPECT_TRUE(panel->panel->activeSelf());
  EXPECT_EQ(panel->ListedIds(), (std::vector<std::string>{"a", "b"}));
  auto buttons = panel->list->GetComponentsInChildren<engine::Button>();
  ASSERT_EQ(buttons.size(), 4u);  // TAKE and LEAVE per row
  buttons[0]->Press();
  EXPECT_EQ(e.rewards, std::vector<int>{150});
  engine.StepFrames(2);
  EXPECT_EQ(panel->ListedIds(), std::vector<std::string>{"b"});
  // Closing hides the SDK's wall and the panel at once; no frame is stepped before the checks.
  panel->Close();
  EXPECT_FALSE(standIn->IsOfferWallShown());
  EXPECT_FALSE(panel->panel->activeSelf());
}
