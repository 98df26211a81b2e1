// The player's wiring: the stick and the slingshot are set up with the level's input, and at
// the end of a level (or on the return to the lobby) the input goes off and the trajectory
// preview is hidden.
#pragma once
#include "engine/Event.h"
#include "game/IGameState.h"

namespace game {

class IWatcher;
class JoystickVirtual;
class PlayerInput;
class SkinController;
class UIManager;

// The slingshot as the player's wiring drives it.
class IPlayerSlingshot {
 public:
  virtual ~IPlayerSlingshot() = default;
  virtual void Setup(UIManager& uiManager, SkinController& skins, IWatcher& watcher, JoystickVirtual* stick) = 0;
  // The upgrade stats return to their minima (a completed level).
  virtual void ResetValues() = 0;
  virtual void HideTrajectory() = 0;
};

class PlayerManager {
 public:
  PlayerManager(IGameStateChanger& stateChanger, IWatcher& watcher, PlayerInput& playerInput, UIManager& uiManager,
                IPlayerSlingshot& gunController, SkinController& skinController);
  ~PlayerManager();
  PlayerManager(const PlayerManager&) = delete;
  PlayerManager& operator=(const PlayerManager&) = delete;

  void OnGameStateChange(GameState state);
  void DisablePlayer();
  void Destroy();

 private:
  IGameStateChanger& _stateChanger;
  PlayerInput& _playerInput;
  IPlayerSlingshot& _gunController;
  engine::ScopedConnection lobbyConnection_;
  engine::ScopedConnection stateConnection_;
};

}  // namespace game
