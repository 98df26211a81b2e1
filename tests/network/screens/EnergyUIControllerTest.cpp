// The energy view: the amount while there is energy, else a countdown from 4 seconds past the
// refill moment, one step a second of game time, and the amount when it ends.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "tests/support/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/screens/EnergyUIController.h"

using network::EnergyUIController;

namespace {
// HasEnergy is derived from the amount, so setting one field moves the view between showing the
// amount and counting down. The seconds are returned as they are, negative values included.
struct FakeEnergy : network::IEnergySource {
  int energy = 0;
  int seconds = 0;
  bool HasEnergy() const override { return energy > 0; }
  int GetEnergy() const override { return energy; }
  int GetEnergySecondsToRecharge() const override { return seconds; }
};

struct EnergyViewTest : ::testing::Test {
  static constexpr double kQuarter = 0.25;  // four frames a second of game time
  // Members are built from top to bottom and destroyed in reverse, so the engine exists before the
  // canvas is created and outlasts the members below it.
  engine::TestEngine engine;
  // The test keeps its own hold on the source, so it can change the amount or the seconds after
  // the view has been given it.
  std::shared_ptr<FakeEnergy> energy = std::make_shared<FakeEnergy>();
  engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas");
  EnergyUIController* view = nullptr;
  engine::Text* a = nullptr;
  engine::Text* b = nullptr;

  EnergyViewTest() {
    engine::GameObject* root = engine::Ui::CreateElement("UserController", &canvas->transform());
    view = root->AddComponent<EnergyUIController>();
    a = engine::Ui::CreateElement("EnergyTop", &root->transform())->AddComponent<engine::Text>();
    b = engine::Ui::CreateElement("EnergyMenu", &root->transform())->AddComponent<engine::Text>();
    view->textObjects = {a, b};
    view->SetEnergySource(energy);
  }
  // Four frames of 0.25 make one second, so Seconds(3598) runs 14,392 frames.
  void Seconds(int n) { engine.StepFrames(n * 4, kQuarter); }
};
}  // namespace

TEST_F(EnergyViewTest, ShowsTheAmountOnEveryLabelWhileThereIsEnergy) {
  for (int e : {1, 17, 20}) {
    energy->energy = e;
    view->UpdateUserEnergy();
    EXPECT_EQ(a->text, std::to_string(e) + "/20");
    EXPECT_EQ(b->text, a->text);
    EXPECT_FALSE(view->timerRoutine.Valid());
  }
}

TEST_F(EnergyViewTest, CountsDownFromFourSecondsPastTheRefillThenShowsTheAmount) {
  // 3600 plus the 4 extra seconds is 3604, shown as 01:00:04. Five steps later 3599 remain, shown
  // as 00:59:59.
  energy->seconds = 3600;
  view->UpdateUserEnergy();
  EXPECT_EQ(a->text, "01:00:04");
  EXPECT_EQ(b->text, "01:00:04");
  Seconds(1);
  EXPECT_EQ(a->text, "01:00:03");
  Seconds(4);
  EXPECT_EQ(a->text, "00:59:59");
  // The amount changes without another update call, and the labels go on counting. The view reads
  // the amount again only when the countdown ends.
  energy->energy = 20;  // the refill came meanwhile
  Seconds(3598);
  EXPECT_EQ(a->text, "00:00:01") << "after 3,603 steps";
  EXPECT_TRUE(view->timerRoutine.IsRunning());
  // The last step goes from 00:00:01 straight to the amount; 00:00:00 is not shown.
  Seconds(1);
  EXPECT_EQ(a->text, "20/20") << "after 3,604 steps";
  EXPECT_FALSE(view->timerRoutine.IsRunning());
}

TEST_F(EnergyViewTest, ARefillMomentAlreadyPastCountsThreeSeconds) {
  // -1 plus 4 leaves 3 seconds to count. There is still no energy at the end, yet the view shows
  // 0/20 and does not start another countdown.
  energy->seconds = -1;
  view->UpdateUserEnergy();
  std::vector<std::string> shown{a->text};
  for (int i = 0; i < 3; ++i) {
    Seconds(1);
    shown.push_back(a->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"00:00:03", "00:00:02", "00:00:01", "0/20"}));
}

TEST_F(EnergyViewTest, ASecondUpdateStopsTheFirstCountdown) {
  energy->seconds = 100;
  view->UpdateUserEnergy();
  Seconds(2);
  // The handle is copied because the second update puts a new routine in timerRoutine; the copy is
  // the only way left to ask about the first one.
  auto first = view->timerRoutine;
  energy->seconds = 10;
  view->UpdateUserEnergy();
  EXPECT_FALSE(first.IsRunning());
  EXPECT_EQ(a->text, "00:00:14");
  Seconds(1);
  EXPECT_EQ(a->text, "00:00:13") << "only one countdown steps the labels";
  // With energy back, the update must stop the countdown as well as write the amount, or the next
  // step would put a time over "3/20".
  energy->energy = 3;
  view->UpdateUserEnergy();
  EXPECT_EQ(a->text, "3/20");
  Seconds(2);
  EXPECT_EQ(a->text, "3/20");
}

TEST(EnergyViewFormatTest, CountdownsShowWholeHoursMinutesAndSeconds) {
  struct Case {
    int seconds;
    const char* text;
  };
  // Hours do not wrap at a day: 90000 seconds is 25:00:00. A negative count is shown as zero.
  for (const Case c : {Case{0, "00:00:00"}, Case{59, "00:00:59"}, Case{3661, "01:01:01"}, Case{21604, "06:00:04"},
                       Case{90000, "25:00:00"}, Case{-5, "00:00:00"}})
    EXPECT_EQ(EnergyUIController::FormatCountdown(c.seconds), c.text) << c.seconds;
}

TEST_F(EnergyViewTest, ADestroyedLabelIsSkipped) {
  // The frame lets the destruction finish, so the view's list then holds a reference to a label
  // that is gone. The update must pass over it and still write the other one.
  engine::Destroy(b->gameObject());
  engine.Step();
  energy->energy = 5;
  view->UpdateUserEnergy();
  EXPECT_EQ(a->text, "5/20");
}
