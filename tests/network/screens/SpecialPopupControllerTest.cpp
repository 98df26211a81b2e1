// The first-run prompts over consecutive runs on one device: the how-to panel at the first
// opening, nothing at the second, the rating prompt tried from the third (at most once in two
// hours, gone after one Rate It or seven Laters); only runs whose server call completed count.
#include <gtest/gtest.h>

#include <chrono>

#include "NotificationTestFixture.h"
#include "network/client/EncryptedSave.h"
#include "network/client/QuosaGamesConstants.h"

using namespace std::chrono_literals;
using network::GameNotificationManager;
using network::SpecialPopupController;

namespace {
class FirstRunPromptTest : public testsupport::NotificationTest {
 protected:
  // One run whose configuration call completes with nothing new, as the package's start.
  void CompletedRun() {
    Engine().clock().Advance(1min);
    Restart();
    GameNotificationManager::InitWithoutUpdate();
  }
  bool RatingShown() const {
    return popupView.manager->isShown() && popupView.manager->shownType() == network::PopupType::Rating;
  }
  int Times() const { return engine::Stores::Prefs().GetInt("ShowPopupTimes", -1); }
};
}  // namespace

TEST_F(FirstRunPromptTest, HowToFirstNothingSecondRatingFromTheThird) {
  struct Case {
    int countBefore;
    bool howTo;
    bool rating;
  };
  const Case runs[] = {{0, true, false}, {1, false, false}, {2, false, true}, {3, false, false}, {4, false, true}};
  for (size_t i = 0; i < std::size(runs); ++i) {
    SCOPED_TRACE(i);
    const Case& run = runs[i];
    if (i == 4) Engine().clock().Advance(2h - 1min);  // run 3's prompt was under two hours ago
    CompletedRun();
    Settle();
    EXPECT_EQ(HowToShown(), run.howTo);
    EXPECT_EQ(RatingShown(), run.rating);
    if (run.rating) {
      EXPECT_EQ(popupView.manager->POPUP_TITLE->text, "100 Free Points!");
    }
    EXPECT_EQ(SpecialPopupController::AppOpenCount(), run.countBefore + 1);
    // A second update in the same run decides nothing more.
    GameNotificationManager::InitWithoutUpdate();
    EXPECT_EQ(SpecialPopupController::AppOpenCount(), run.countBefore + 1);
    if (run.howTo) {
      engine::UiTree::Find("HowToClose")->GetComponent<engine::Button>()->Press();
      Settle();
      EXPECT_FALSE(prompts->howToPopup->activeSelf());
    }
  }
}

TEST_F(FirstRunPromptTest, ARunWithoutACompletedCallShowsNothingAndDoesNotCount) {
  Restart();
  Engine().StepFrames(600);
  EXPECT_FALSE(HowToShown());
  EXPECT_EQ(SpecialPopupController::AppOpenCount(), 0);
  EXPECT_FALSE(network::EncryptedSave::hasKey("AppOpenCount"));
  CompletedRun();
  EXPECT_TRUE(HowToShown());
  EXPECT_EQ(SpecialPopupController::AppOpenCount(), 1);
}

TEST_F(FirstRunPromptTest, TheDecisionWaitsForTheLastCard) {
  CompletedRun();  // the how-to run
  CompletedRun();
  CompletedRun();
  ASSERT_EQ(SpecialPopupController::AppOpenCount(), 3);
  Engine().clock().Advance(3h);
  Restart();
  Store({testsupport::Note(9, 1)});
  EXPECT_EQ(SpecialPopupController::AppOpenCount(), 3) << "a card is still up";
  EXPECT_FALSE(RatingShown());
  Engine().StepFrames(10 * 60 + 5);
  EXPECT_TRUE(RatingShown());
  EXPECT_EQ(SpecialPopupController::AppOpenCount(), 4);
}

TEST_F(FirstRunPromptTest, SevenLatersOrOneRateItEndTheRatingPrompt) {
  struct Case {
    const char* name;
    bool rateIt;
    int showings;
  };
  for (const Case c : {Case{"later", false, 7}, Case{"rate it", true, 1}}) {
    SCOPED_TRACE(c.name);
    NewInstall();
    Build();
    network::EncryptedSave::Save<int>("AppOpenCount", 2);
    int showings = 0;
    for (int run = 0; run < 10; ++run) {
      CompletedRun();
      if (RatingShown()) {
        ++showings;
        if (c.rateIt) popupView.manager->Action_RATE_IT();
        else popupView.manager->Action_LATER();
      }
      Engine().clock().Advance(2h);
    }
    EXPECT_EQ(showings, c.showings);
    EXPECT_EQ(Times(), c.rateIt ? 0 : 0);
    EXPECT_EQ(SpecialPopupController::AppOpenCount(), 12);
    if (c.rateIt) {
      ASSERT_FALSE(platform.Calls().empty());
      EXPECT_NE(platform.Calls().back().argument.find(network::QuosaGamesConstants::IDENTIFIER()), std::string::npos);
    }
  }
}
