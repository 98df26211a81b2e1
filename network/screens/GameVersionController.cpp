/*
 * Compares the app's version with the one the server settings require, and puts up a popup when
 * they differ or when the game is disabled. OnCreate subscribes both checks to the completion of
 * early initialization, so neither reads the settings before that. The outcome is kept in run
 * state and not in the component, which lets the static queries answer without a gate at hand.
 */
#include "network/screens/GameVersionController.h"

#include <string>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/RunState.h"
#include "network/client/GameSettings.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/screens/OpenStore.h"
#include "network/screens/PopupManager.h"

namespace network {

namespace {
// Nothing here sets refused back to false, so a refusal lasts for the run. The popup is a Ref, so
// one that has been destroyed reads as null.
struct VersionGateRun {
  bool refused = false;
  engine::Ref<PopupManager> heldPopup;
};

// Returns a copy, taken from the live instance if there is one and from Current() otherwise.
GameSettings SettingsInForce() {
  const GameSettings* instance = GameSettings::Instance();
  return instance ? *instance : GameSettings::Current();
}

void Quit() { engine::Platform::RequestQuit(); }
}  // namespace

// FindRunState gives null until a version has been refused, which reads as no popup up.
bool GameVersionController::VersionPopupUp() {
  const VersionGateRun* run = engine::FindRunState<VersionGateRun>();
  const PopupManager* popup = run ? run->heldPopup.Get() : nullptr;
  return popup && popup->isHeld();
}

bool GameVersionController::VersionRefused() {
  const VersionGateRun* run = engine::FindRunState<VersionGateRun>();
  return run && run->refused;
}

void GameVersionController::OnCreate() {
  // The handlers capture a Ref and not this, so a raise that outlives the gate finds null and does
  // nothing.
  engine::Ref<GameVersionController> self(this);
  versionToken_ = GameSettings::OnEarlyInitializationCompleted().Add([self] {
    if (GameVersionController* gate = self.Get()) gate->checkVersion();
  });
  disabledToken_ = GameSettings::OnEarlyInitializationCompleted().Add([self] {
    if (GameVersionController* gate = self.Get()) gate->showGameDisabledPopupIfNeeded();
  });
}

// Each token removes just its own handler, so both have to be kept from OnCreate.
void GameVersionController::OnDestroy() {
  GameSettings::OnEarlyInitializationCompleted().Remove(versionToken_);
  GameSettings::OnEarlyInitializationCompleted().Remove(disabledToken_);
}

void GameVersionController::checkVersion() {
  const int current = QuosaGamesConstants::CURRENT_ANDROID_VERSION;
  const int required = SettingsInForce().RequiredAndroidVersion;
  // A required version of -1 switches the check off. With a current version of 50, a required 50
  // or -1 passes, 52 leads to the store popup and 48 to the "Updating..." one.
  if (required == -1 || current == required) return;
  PopupManager* popup = popupManager.Get();
  // Recorded before the popup is tested, so the run counts as refused even when there is no popup
  // to show.
  engine::RunState<VersionGateRun>().refused = true;
  engine::Log::Info("Version gate: this version is " + std::to_string(current) + ", the server requires " +
                    std::to_string(required));
  if (!popup) {
    engine::Log::Error("The version gate has no popup to show");
    return;
  }
  if (current < required) {
    popup->ShowPopup(
        PopupType::Info, "New Game Version", "A new game version is available, download it on the store to continue.",
        [] {
          // The store page is requested first, since quitting ends the run.
          OpenStore::OpenPlatformSpecificStore(QuosaGamesConstants::IDENTIFIER(),
                                               std::string(QuosaGamesConstants::APPLE_APP_ID),
                                               QuosaGamesConstants::WEB_URL_APP_LINK());
          Quit();
        },
        nullptr, nullptr, Quit, nullptr, IconStyle::HAPPY);
  } else {
    popup->ShowPopup(PopupType::Info, "Updating...", "We are currently updating the servers, come back in a few minutes.",
                     Quit, nullptr, nullptr, Quit, nullptr, IconStyle::HAPPY);
  }
  // Nothing but the maintenance notice may take its place.
  popup->HoldCurrentPopup();
  // VersionPopupUp asks this popup whether it is still held, so its answer can turn false while
  // refused stays true.
  engine::RunState<VersionGateRun>().heldPopup = popup;
}

void GameVersionController::showGameDisabledPopupIfNeeded() {
  if (!SettingsInForce().IsDisabled) return;
  PopupManager* popup = popupManager.Get();
  if (!popup) {
    engine::Log::Error("The maintenance notice has no popup to show");
    return;
  }
  // Shown over a hold, because the version popup may already be holding the same manager. No
  // callback is passed, so closing the notice does not quit.
  popup->ShowPopupOverHold(PopupType::Info, "Work in progress..",
                           "We are currently performing maintenance work on the game. At this time you can play for "
                           "fun, but you will not be awarded points.",
                           nullptr, nullptr, nullptr, nullptr, nullptr, IconStyle::CONFUSED);
}

}  // namespace network
