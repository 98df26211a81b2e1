/*
 * Turns the first of two end-of-level events into a state, does that state's own work and then
 * raises it to the listeners.
 */
#include "game/installer/GameManager.h"

#include "analytics/reporters/QelvAnalyticsGame.h"
#include "engine/audio/AudioClip.h"
#include "game/services/SoundManager.h"
#include "game/settings/GameSettingsSlingshot.h"

namespace game {

GameManager::GameManager(GameSettingsSlingshot& settings, engine::Event<>& onFullDestroyModel,
                         engine::Event<>& onEmptyAmmoMagazine, ILevelProgression& levels)
    : _settings(settings), _levels(levels) {
  winConnection_ = onFullDestroyModel.Connect([this] { WinGame(); });
  failConnection_ = onEmptyAmmoMagazine.Connect([this] { FailGame(); });
}

GameManager::~GameManager() { Destroy(); }

void GameManager::SetState(GameState state) {
  // Stored before the work below, so a listener that asks for CurrentState during the notice gets
  // the new one.
  _currentState = state;
  if (state == GameState::GameComplete) {
    // The report goes out first because CompleteCurrentUserGameLevel advances the level; swapped,
    // it could carry the next level's numbers.
    analytics::QelvAnalyticsGame::LevelComplete(_levels.CurrentUserGameLevel(), _levels.CurrentUserLevelCount(),
                                                _levels.CurrentUserGameLevelAttempt());
    _levels.CompleteCurrentUserGameLevel();
  }
  if (state == GameState::Setup)
    if (SoundManager* sound = SoundManager::Instance())
      sound->PlayMusic(engine::AudioClips::Find(_settings.MusicClip()), true, 0.5f);
  _onStateChanged.Raise(state);
}

void GameManager::WinGame() {
  // Disconnecting before the notice keeps a listener that sets off the other event from ending the
  // level a second time.
  Destroy();
  SetState(GameState::GameComplete);
}

void GameManager::FailGame() {
  Destroy();
  SetState(GameState::GameFail);
}

void GameManager::Destroy() {
  winConnection_.Disconnect();
  failConnection_.Disconnect();
}

}  // namespace game
