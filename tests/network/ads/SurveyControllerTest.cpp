// Surveys: the start on the first settings, the allowance at the guest and pending bounds
// (outbox points of the saved account counted as pending), the offer displays, the offer
// wall, a completed survey's registration and popups, a cancelled survey.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/ads/SurveyController.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/GameSettings.h"
#include "network/client/PointsOutbox.h"
#include "network/client/UserController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "sdk/surveys/StandInSurveySdk.h"
#include "tests/network/PackageTestFixture.h"

using namespace network;

namespace {
constexpr const char* kKey = "5b1f0c9e-3a7d-4e62-9b8a-2d4c6e8f0a13";
constexpr const char* kEmail = "surveys@vorlakin.test";

// An empty email leaves UserEmail unset, which is how the guest's bucket is written here. The guid
// fills the last twelve digits of the id, so 3 ends in 000000000003, and callers give distinct
// numbers to get distinct ids.
wire::PointsSyncDTO Bucket(const std::string& email, int points, int surveyPoints, int guid) {
  wire::PointsSyncDTO b;
  b.GameId = "vorlakin";
  b.Points = points;
  b.SurveyPoints = surveyPoints;
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", guid);
  b.SyncGUID = text;
  if (!email.empty()) b.UserEmail = email;
  return b;
}

// Holds a small scene with a user controller, a popup and a survey controller wired to a scripted
// SDK, so a survey can be taken or left from the test and its effect read from the popup, the
// point stores and the display.
class SurveyControllerTest : public testsupport::PackageTest {
 protected:
  SurveyControllerTest() { Make(); }

  // Builds the scene and replaces each pointer of the fixture, so a test that calls it again after
  // NewInstall must not use pointers copied earlier.
  void Make() {
    // Survey a is worth 150 points and b 80; the expected totals and the popup text below rely on
    // the 150.
    sdk_ = std::make_shared<sdk::StandInSurveySdk>(
        std::vector<sdk::ScriptedSurvey>{{"a", "A", 150, 5, false}, {"b", "B", 80, 3, false}});
    scoped_.emplace(sdk_);
    root_ = engine::GameObject::Create("QuosaGames");
    user_ = engine::GameObject::Create("UserController", &root_->transform())->AddComponent<UserController>();
    canvas_ = engine::Ui::CreateCanvas("PackageCanvas", 100);
    popup_ = BuildPopupView(canvas_->transform()).manager;
    // Routes the user controller's messages to the popup, so Title and Body see them. An icon
    // other than HAPPY is shown as none.
    user_->showInfo = [this](const UserController::InfoMessage& m) {
      popup_->ShowPopup(PopupType::Info, m.title, m.body, {}, {}, {}, {}, {}, m.icon == "HAPPY" ? IconStyle::HAPPY : IconStyle::NONE);
    };
    display_ = engine::Ui::CreateElement("SurveyButton", &canvas_->transform());
    display_->SetActive(false);
    engine::GameObject* host = engine::GameObject::Create("Surveys", &root_->transform());
    // The host stays inactive until the fields below are filled, so the controller does not start
    // with a missing popup, display or provider.
    host->SetActive(false);
    surveys_ = host->AddComponent<SurveyController>();
    surveys_->popupManager = popup_;
    surveys_->surveyOfferDisplays = {display_};
    surveys_->makeProviderManager = [this] { return std::make_unique<SurveyProviderManager>(sdk_, kKey); };
    host->SetActive(true);
  }
  void SignIn() {
    wire::User u;
    u.Email = kEmail;
    AccountManager::SetAccount(u, "email", std::nullopt);
  }
  void SettingsArrive() { GameSettings::Initialize(GameSettings::Defaults()); }
  // An empty title means that no popup is up, which is what the empty strings in the tables check;
  // Body has no such guard and is meaningful only once a title has been seen.
  std::string Title() const { return popup_->isShown() ? popup_->POPUP_TITLE->text : std::string(); }
  std::string Body() const { return popup_->POPUP_BODY->text; }

  std::shared_ptr<sdk::StandInSurveySdk> sdk_;
  // Members are destroyed in reverse order, so the scope ends before the fixture lets go of the
  // SDK.
  std::optional<sdk::ScopedSurveySdk> scoped_;
  engine::GameObject* root_ = nullptr;
  UserController* user_ = nullptr;
  engine::Canvas* canvas_ = nullptr;
  PopupManager* popup_ = nullptr;
  engine::GameObject* display_ = nullptr;
  SurveyController* surveys_ = nullptr;
};
}  // namespace

TEST_F(SurveyControllerTest, TheAllowanceAtTheGuestAndPendingBounds) {
  enum class Who { Guest, SignedIn };
  struct Case {
    const char* what;
    Who who;
    int guestSurvey;      // the guest bucket's survey points
    int pendingPoints;    // the saved account's pending bucket
    int pendingSurvey;
    int outboxSurvey;     // the saved account's survey points waiting in the outbox
    int otherOutbox;      // another account's survey points in the outbox
    bool allowed;
  };
  // A bound counts as reached at equality: 300'000 for the guest's survey points, 1'000'000 for
  // the account's pending ones. The account's bucket and its outbox entries are added up, so
  // 600'000 with 400'000 is refused and with 399'999, one point less, allowed. Ad points and other
  // accounts' entries stay out of that sum.
  const Case cases[] = {
      {"a guest below 20 x MAX_OFFLINE_POINTS", Who::Guest, 299'999, 0, 0, 0, 0, true},
      {"a guest at 20 x MAX_OFFLINE_POINTS", Who::Guest, 300'000, 0, 0, 0, 0, false},
      {"signed in, nothing pending", Who::SignedIn, 0, 0, 0, 0, 0, true},
      {"signed in, guest bucket full does not count", Who::SignedIn, 300'000, 0, 0, 0, 0, true},
      {"signed in, pending below 10 x MAX_PENDING_POINTS", Who::SignedIn, 0, 5, 999'999, 0, 0, true},
      {"signed in, pending at 10 x MAX_PENDING_POINTS", Who::SignedIn, 0, 0, 1'000'000, 0, 0, false},
      {"signed in, ad points pending, survey points none", Who::SignedIn, 0, 100'000, 0, 0, 0, true},
      {"signed in, the outbox fills the survey cap", Who::SignedIn, 0, 0, 0, 1'000'000, 0, false},
      {"signed in, bucket and outbox together reach the cap", Who::SignedIn, 0, 0, 600'000, 400'000, 0, false},
      {"signed in, bucket and outbox together below the cap", Who::SignedIn, 0, 0, 600'000, 399'999, 0, true},
      {"signed in, another account's outbox does not count", Who::SignedIn, 0, 0, 0, 0, 1'000'000, true},
  };
  for (const Case& c : cases) {
    NewInstall();
    if (c.guestSurvey) EncryptedSave::secureSave(EncryptedSaveKeys::LocalPoints, Bucket("", 0, c.guestSurvey, 1));
    if (c.who == Who::SignedIn) SignIn();
    if (c.pendingPoints || c.pendingSurvey)
      EncryptedSave::secureSave(EncryptedSaveKeys::PendingPoints, Bucket(kEmail, c.pendingPoints, c.pendingSurvey, 2));
    if (c.outboxSurvey) {
      ASSERT_TRUE(PointsOutbox::Current().Add(
          OutboxEntry::Make(OutboxKind::Registration, Bucket(kEmail, 0, c.outboxSurvey, 3), true)));
    }
    if (c.otherOutbox) {
      ASSERT_TRUE(PointsOutbox::Current().Add(
          OutboxEntry::Make(OutboxKind::Registration, Bucket("other@vorlakin.test", 0, c.otherOutbox, 4), true)));
    }
    EXPECT_EQ(SurveyController::UserMayTakeSurveys(), c.allowed) << c.what;
  }
}

TEST_F(SurveyControllerTest, StartsOnTheFirstSettingsAndShowsTheDisplaysOnceASurveyIsOffered) {
  // Frames alone must not start the SDK; the start hangs on the arrival of the settings.
  Engine().StepFrames(5);
  EXPECT_EQ(sdk_->StartCalls(), 0) << "no settings yet";
  EXPECT_FALSE(display_->activeSelf());
  sdk_->SetAvailable(false);
  SettingsArrive();
  ASSERT_TRUE(surveys_->hasInitializedSurveys);
  ASSERT_TRUE(sdk_->StartedWith());
  EXPECT_EQ(sdk_->StartedWith()->apiKey, kKey);
  EXPECT_TRUE(sdk_->StartedWith()->offerWallMode && sdk_->StartedWith()->rewardMode && sdk_->StartedWith()->releaseMode);
  Engine().StepFrames(5);
  EXPECT_FALSE(display_->activeSelf()) << "nothing on offer";
  surveys_->showOfferWall();
  EXPECT_FALSE(sdk_->IsOfferWallShown());
  sdk_->SetAvailable(true);
  Engine().StepFrames(3);
  EXPECT_TRUE(display_->activeSelf());
  surveys_->showOfferWall();
  EXPECT_TRUE(sdk_->IsOfferWallShown());
  SettingsArrive();  // a later settings reply starts nothing again
  EXPECT_EQ(sdk_->StartCalls(), 1);
}

TEST_F(SurveyControllerTest, AGuestAtTheCapIsNotAllowedUntilASyncEnds) {
  // Must be saved before the settings arrive, so the controller finds the guest at the bound when
  // it starts.
  EncryptedSave::secureSave(EncryptedSaveKeys::LocalPoints, Bucket("", 0, 300'000, 1));
  SettingsArrive();
  Engine().StepFrames(3);
  EXPECT_FALSE(surveys_->isAllowedToTakeSurveys);
  EXPECT_FALSE(display_->activeSelf());
  // Opened on the SDK itself, past the controller, to bring in a reward while none is allowed. The
  // points stay at 300'000 and do not become 300'150.
  sdk_->ShowOfferWall();
  sdk_->TakeSurvey("a");
  EXPECT_EQ(AccountManager::GetLocalPoints().SurveyPoints, 300'000) << "a reward over the cap is ignored";
  EXPECT_EQ(Title(), "");
  // A finished sync allows again and shows the displays even before the SDK reports a survey.
  sdk_->SetAvailable(false);
  // The bucket still holds 300'000 here, so the event itself lifts the ban without a new count of
  // the points.
  UserController::OnAllowSurvey().Raise();
  EXPECT_TRUE(surveys_->isAllowedToTakeSurveys);
  EXPECT_TRUE(display_->activeSelf());
}

TEST_F(SurveyControllerTest, ACompletedSurveyRegistersSurveyPointsAndTheCapClosesTheWall) {
  struct Case {
    const char* what;
    bool signedIn;
    int guestBefore;
    bool development;
    bool disabled;
    int guestAfter;          // the guest bucket's survey points after a 150-point survey
    bool outboxRegistration; // sent to the server (the outbox holds it)
    const char* title;       // the popup
    bool allowedAfter;
  };
  // The second guest row starts at 299'900; with 150 more it would hold 300'050, but the bucket
  // stops at the cap of 300'000, the popup says so, and the wall and display close. A signed-in
  // user's points go to the outbox and leave the guest bucket at 0. Being disabled stops the
  // registration, not the confirmation of a development build.
  const Case cases[] = {
      {"a guest", false, 0, false, false, 150, false, "", true},
      {"a guest reaching the cap", false, 299'900, false, false, 300'000, false, "Maximum points reached", false},
      {"signed in, nothing pending: at once to the server", true, 0, false, false, 0, true, "", true},
      {"a development build shows the confirmation", false, 0, true, false, 150, false, "Survey completed!", true},
      {"a disabled game registers nothing", false, 0, false, true, 0, false, "", true},
      {"a disabled game in development: the confirmation only", false, 0, true, true, 0, false, "Survey completed!", true},
  };
  for (const Case& c : cases) {
    auto config = testsupport::TestNetworkConfig();
    config.isDevelopment = c.development;
    testsupport::ScopedNetworkSettings dev(config);
    NewInstall();
    Make();
    // Points and account go in before the settings, since their arrival starts the surveys.
    if (c.guestBefore) EncryptedSave::secureSave(EncryptedSaveKeys::LocalPoints, Bucket("", 0, c.guestBefore, 1));
    if (c.signedIn) SignIn();
    GameSettings settings = GameSettings::Defaults();
    settings.IsDisabled = c.disabled;
    settings.Version = 1;
    GameSettings::Initialize(settings);
    Engine().StepFrames(3);
    ASSERT_TRUE(display_->activeSelf()) << c.what;
    surveys_->showOfferWall();
    ASSERT_TRUE(sdk_->IsOfferWallShown()) << c.what;
    ASSERT_TRUE(sdk_->TakeSurvey("a"));
    EXPECT_EQ(AccountManager::GetLocalPoints().SurveyPoints, c.guestAfter) << c.what;
    const auto& entries = PointsOutbox::Current().Entries();
    EXPECT_EQ(entries.size(), c.outboxRegistration ? 1u : 0u) << c.what;
    if (c.outboxRegistration && !entries.empty()) {
      const auto& batch = entries.front().Batch;
      // A survey's registration carries survey points alone: no ad points, no provider and an eCPM
      // of zero.
      EXPECT_EQ(batch.SurveyPoints, 150) << c.what;
      EXPECT_EQ(batch.Points, 0) << c.what;
      EXPECT_EQ(batch.AdsProvider.value_or(""), "") << c.what;
      EXPECT_TRUE(batch.eCPM.IsZero()) << c.what;
      EXPECT_EQ(batch.UserEmail.value_or(""), kEmail) << c.what;
    }
    EXPECT_EQ(Title(), c.title) << c.what;
    if (std::string(c.title) == "Survey completed!") {
      EXPECT_EQ(Body(), "You earned 150 Game Points from the survey you just completed! Congratulations :)");
    }
    // The allowance, the display and the wall move together: at the cap the open wall is closed
    // too.
    EXPECT_EQ(surveys_->isAllowedToTakeSurveys, c.allowedAfter) << c.what;
    EXPECT_EQ(display_->activeSelf(), c.allowedAfter) << c.what;
    EXPECT_EQ(sdk_->IsOfferWallShown(), c.allowedAfter) << c.what;
  }
}

TEST_F(SurveyControllerTest, ACancelledSurveyShowsTheCancelPopupAndRegistersNothing) {
  SettingsArrive();
  Engine().StepFrames(2);
  surveys_->showOfferWall();
  ASSERT_TRUE(sdk_->LeaveSurvey("a"));
  EXPECT_EQ(Title(), "Survey cancelled");
  EXPECT_EQ(Body(),
            "To earn Game Points from surveys make sure to complete them. Sometimes a partial reward is given if you are "
            "filtered out of the survey too early.");
  EXPECT_EQ(popup_->ICON_SAD->activeSelf(), true);
  EXPECT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 0);
}

TEST_F(SurveyControllerTest, AControllerGoneHearsNothingMore) {
  SettingsArrive();
  engine::Destroy(surveys_->gameObject());
  // The frame lets the destruction take effect before the events are raised.
  Engine().StepFrames(1);
  // Each source the controller could listen to is fired once: a reward, a rejection and the two
  // user events. A handler still attached could show up as 150 points or a popup.
  sdk_->ShowOfferWall();
  sdk_->TakeSurvey("a");
  sdk_->RaiseRejected();
  UserController::OnAllowSurvey().Raise();
  UserController::OnSurveyReachedMaxPoints().Raise();
  EXPECT_EQ(AccountManager::GetLocalPoints().GetTotalPoints(), 0);
  EXPECT_EQ(Title(), "");
}
