// The level's state machine. A win (the model passes its win fraction) or a fail (the
// slingshot runs dry with no projectile left) ends the level, whichever comes first; the other
// notice is then no longer heard. Setting a state is not compared with the old one: its work
// and its notice repeat.
#pragma once
#include "engine/Event.h"
#include "game/IGameState.h"
#include "game/screens/ScreenPorts.h"

namespace game {

class GameSettingsSlingshot;

class GameManager final : public IGameStateChanger {
 public:
  GameManager(GameSettingsSlingshot& settings, engine::Event<>& onFullDestroyModel,
              engine::Event<>& onEmptyAmmoMagazine, ILevelProgression& levels);
  ~GameManager() override;
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  GameState CurrentState() const override { return _currentState; }
  // GameComplete reports the completion and advances the level before any listener hears it;
  // Setup starts the level's music.
  void SetState(GameState state) override;
  engine::Event<GameState>& OnStateChanged() override { return _onStateChanged; }

  void WinGame();
  void FailGame();
  void Destroy();

 private:
  GameSettingsSlingshot& _settings;
  ILevelProgression& _levels;
  engine::Event<GameState> _onStateChanged;
  GameState _currentState = GameState::None;
  engine::ScopedConnection winConnection_;
  engine::ScopedConnection failConnection_;
};

}  // namespace game
