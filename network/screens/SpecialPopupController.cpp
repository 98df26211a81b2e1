/*
 * Uses a saved count of earlier openings to choose a prompt for this run. The event connected in
 * OnStart leads to OnSpecialPopupCheck, which acts once, reads the count, shows what fits and
 * saves the count plus one. The rating prompt is handed RewardRating as a callback, so the points
 * are registered only if it calls back.
 */
#include "network/screens/SpecialPopupController.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/AnimatedPanel.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/UserController.h"
#include "network/screens/GameVersionController.h"
#include "network/screens/NotificationUIController.h"
#include "network/screens/RatingPopupTimer.h"

namespace network {

// Leaves out the current run until OnSpecialPopupCheck has saved it.
int SpecialPopupController::AppOpenCount() { return EncryptedSave::Fetch<int>(EncryptedSaveKeys::AppOpenCount, 0); }

void SpecialPopupController::OnStart() {
  engine::Ref<SpecialPopupController> self(this);
  cardsDone_ = NotificationUIController::OnImportantNotificationsShownAndClosed().Connect([self] {
    if (SpecialPopupController* prompts = self.Get()) prompts->OnSpecialPopupCheck();
  });
}

void SpecialPopupController::OnSpecialPopupCheck() {
  if (hasCheckedSpecialPopup) return;
  // Set before the version test, so a refused run is not checked again on a later event, though it
  // is not counted either.
  hasCheckedSpecialPopup = true;
  // A run that cannot go on with this version is no opening of the game.
  if (GameVersionController::VersionRefused()) {
    engine::Log::Info("First-run prompts: none in a run whose version the server turned away");
    return;
  }
  const int opened = AppOpenCount();
  engine::Log::Info(std::string("First-run prompts: opening ") + std::to_string(opened + 1) + ", " +
                    (opened == 0 ? "the how-to panel" : opened == 1 ? "nothing" : "a try of the rating prompt"));
  if (opened == 0) {
    if (engine::GameObject* howTo = howToPopup.Get()) {
      // A how-to object without an animated panel is simply switched on.
      if (auto* panel = howTo->GetComponent<engine::AnimatedPanel>()) panel->Show();
      else howTo->SetActive(true);
    }
  } else if (opened >= 2) {
    if (RatingPopupTimer* rating = ratingPopupController.Get()) {
      engine::Ref<SpecialPopupController> self(this);
      rating->TryShowRatingPopup(std::to_string(POINTS_TO_REWARD_FOR_RATING) + " Free Points!",
                                 [self] {
                                   if (SpecialPopupController* prompts = self.Get()) prompts->RewardRating();
                                 },
                                 nullptr);
    }
  }
  // Saved whichever branch ran, even if its popup reference was null: a stored 1 shows nothing and
  // becomes 2, so the next counted run tries the rating prompt.
  EncryptedSave::Save<int>(EncryptedSaveKeys::AppOpenCount, opened + 1);
}

void SpecialPopupController::RewardRating() {
  UserController* user = userController.Get();
  // Looked up only at the moment of the reward, when the scene reference gives nothing.
  if (!user) user = transform().root()->gameObject().GetComponentInChildren<UserController>(true);
  if (!user) {
    engine::Log::Error("The rating reward of " + std::to_string(POINTS_TO_REWARD_FOR_RATING) +
                       " points has no user controller to register it");
    return;
  }
  user->registerPoints(POINTS_TO_REWARD_FOR_RATING, "", wire::Decimal(), false);
}

}  // namespace network
