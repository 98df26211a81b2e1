/*
 * Connects the survey provider to the user's points and to the survey displays. OnCreate finds the
 * collaborators and subscribes to three events: completed settings start the provider through
 * InitializeSurveys, the other two close or reopen surveys for the user. OnFixedUpdate then waits
 * until a survey can be shown and turns the displays on. A finished survey comes back through the
 * provider's callback to OnSurveyCompleted, which registers the points unless a check stops it.
 * isAllowedToTakeSurveys is shared by these paths and gates both the displays and the rewards.
 */
#include "network/ads/SurveyController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "network/client/AccountManager.h"
#include "network/client/GameSettings.h"
#include "network/client/PointsOutbox.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/UserController.h"
#include "network/screens/PopupManager.h"

namespace network {

namespace {
constexpr const char* kCompletedTitle = "Survey completed!";
constexpr const char* kCancelledTitle = "Survey cancelled";
constexpr const char* kCancelledBody =
    "To earn Game Points from surveys make sure to complete them. Sometimes a partial reward is given if you are "
    "filtered out of the survey too early.";

// Returns a bucket's survey points and, when total is given, adds all its points to it. Negative
// amounts count as 0. A remnant of the outbox adds nothing to either figure.
std::int64_t BucketSurveyPoints(const wire::PointsSyncDTO& bucket, std::int64_t* total) {
  if (PointsOutbox::Current().IsRemnant(bucket)) return 0;
  if (total) *total += std::max(0, bucket.GetTotalPoints());
  return std::max(0, bucket.SurveyPoints);
}
}  // namespace

// OnDestroy unsubscribes too; this covers a component deleted without that call, and subscribed_
// makes the second attempt do nothing.
SurveyController::~SurveyController() { Unsubscribe(); }

void SurveyController::OnCreate() {
  if (!userController.Get()) {
    if (engine::Transform* top = transform().root())
      userController = top->gameObject().GetComponentInChildren<UserController>(true);
  }
  if (!popupManager.Get()) {
    if (engine::Transform* top = transform().root())
      popupManager = top->gameObject().GetComponentInChildren<PopupManager>(true);
  }
  // The three listeners capture this, so they have to be removed before the object goes; the
  // tokens are kept for that.
  settingsToken_ = GameSettings::OnInitializationCompleted().Add([this] { InitializeSurveys(); });
  maxToken_ = UserController::OnSurveyReachedMaxPoints().Add([this] { SetUserNotAllowed(); });
  allowToken_ = UserController::OnAllowSurvey().Add([this] { SetUserAllowed(); });
  subscribed_ = true;
}

void SurveyController::OnDestroy() { Unsubscribe(); }

void SurveyController::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  GameSettings::OnInitializationCompleted().Remove(settingsToken_);
  UserController::OnSurveyReachedMaxPoints().Remove(maxToken_);
  UserController::OnAllowSurvey().Remove(allowToken_);
}

void SurveyController::OnFixedUpdate() {
  // Polled because a survey may become available some time after the start. Once the displays are
  // on, the first test ends the polling until they are switched off again.
  if (areDisplaysEnabled || !hasInitializedSurveys || !isAllowedToTakeSurveys) return;
  if (surveyProviderManager && surveyProviderManager->CanShowSurveys()) enableSurveyDisplays(true);
}

void SurveyController::enableSurveyDisplays(bool enabled) {
  // Recorded even when no display is set, since OnFixedUpdate reads this flag and not the objects.
  areDisplaysEnabled = enabled;
  for (auto& display : surveyOfferDisplays)
    if (engine::GameObject* go = display.Get()) go->SetActive(enabled);
}

// The outbox's points of the saved account count as its pending points: they are points the
// server has not yet credited, and the cap guards what the device may hold.
bool SurveyController::UserMayTakeSurveys() {
  const GameSettings settings = GameSettings::Current();
  if (AccountManager::isGuest()) {
    // A guest is measured by the local bucket alone; nothing is asked of the outbox's account
    // points, which are kept per e-mail.
    const std::int64_t held = BucketSurveyPoints(AccountManager::GetLocalPoints(), nullptr);
    // Same limit as UpdateLocalPoints applies to survey points. The cast makes the product 64 bits
    // wide, so a large setting does not overflow.
    return held < static_cast<std::int64_t>(QuosaGamesConstants::MAX_SURVEY_OFFLINE_POINTS_MULTIPLIER) *
                      settings.MAX_OFFLINE_POINTS;
  }
  std::int64_t total = 0;
  std::int64_t survey = BucketSurveyPoints(AccountManager::GetPendingPoints(), &total);
  auto account = AccountManager::fetchLocalAccountData();
  if (account && account->Email && !account->Email->empty()) {
    // With a cap of 2000, 1500 survey points pending and 600 waiting in the outbox make 2100, and
    // the user may not take more, though the pending bucket alone is below the cap.
    const OutboxPoints waiting = PointsOutbox::Current().PointsOf(*account->Email);
    total += std::max<std::int64_t>(0, waiting.Total());
    survey += std::max<std::int64_t>(0, waiting.surveyPoints);
  }
  // A user who holds nothing is allowed whatever the cap is, even a cap of 0.
  if (total <= 0) return true;
  return survey < static_cast<std::int64_t>(QuosaGamesConstants::MAX_SURVEY_PENDING_POINTS_MULTIPLIER) *
                      settings.MAX_PENDING_POINTS;
}

void SurveyController::CheckIfUserIsAllowedToTakeSurveys() { isAllowedToTakeSurveys = UserMayTakeSurveys(); }

void SurveyController::InitializeSurveys() {
  // Guards against a second start: another run would replace the provider manager and start the
  // SDK again.
  if (hasInitializedSurveys) return;
  CheckIfUserIsAllowedToTakeSurveys();
  surveyProviderManager = makeProviderManager ? makeProviderManager() : std::make_unique<SurveyProviderManager>();
  // The callbacks capture this. That holds because this component owns the manager, whose
  // destructor takes them off the events.
  surveyProviderManager->InitializeProvider([this](int points) { OnSurveyCompleted(points); },
                                            [this] { OnSurveyCancelled(); });
  hasInitializedSurveys = true;
}

void SurveyController::showOfferWall() {
  // Availability is asked again at the press, as the survey that brought the displays up may be
  // gone by now.
  if (surveyProviderManager && surveyProviderManager->CanShowSurveys()) surveyProviderManager->ShowOferrWall();
}

void SurveyController::SetUserNotAllowed() {
  // Cleared before the displays go off; otherwise the next OnFixedUpdate would turn them on again.
  isAllowedToTakeSurveys = false;
  enableSurveyDisplays(false);
  if (surveyProviderManager) surveyProviderManager->HideOferrWall();
}

void SurveyController::SetUserAllowed() {
  // An already allowed user is left as is, so a repeated event does not switch on displays that
  // still wait for a survey.
  if (isAllowedToTakeSurveys) return;
  isAllowedToTakeSurveys = true;
  enableSurveyDisplays(true);
}

void SurveyController::OnSurveyCompleted(int points) {
  // A survey begun before the cap was reached can finish after it. Its reward is logged and
  // dropped here.
  if (!isAllowedToTakeSurveys) {
    engine::Log::Info("A survey reward of " + std::to_string(points) + " points came while the survey cap is reached; not registered");
    return;
  }
  // The popup comes before the checks below, so in development it can appear for a reward that is
  // then not registered.
  if (QuosaGamesConstants::isDevelopment()) {
    if (PopupManager* popup = popupManager.Get())
      popup->ShowPopup(PopupType::Info, kCompletedTitle,
                       "You earned " + std::to_string(points) +
                           " Game Points from the survey you just completed! Congratulations :)",
                       {}, {}, {}, {}, {}, IconStyle::HAPPY);
  }
  if (GameSettings::Current().IsDisabled) {
    engine::Log::Info("The game is disabled on the network; the survey reward of " + std::to_string(points) +
                      " points is not registered");
    return;
  }
  UserController* user = userController.Get();
  if (!user) {
    engine::Log::Error("surveys: no points controller; the survey reward of " + std::to_string(points) +
                       " points cannot be registered");
    return;
  }
  user->registerPoints(points, "", wire::Decimal(), true);
}

// Only informs the user; no points change here.
void SurveyController::OnSurveyCancelled() {
  if (PopupManager* popup = popupManager.Get())
    popup->ShowPopup(PopupType::Info, kCancelledTitle, kCancelledBody, {}, {}, {}, {}, {}, IconStyle::SAD);
}

}  // namespace network
