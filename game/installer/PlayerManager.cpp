/*
 * Connects the player's input to the joystick and slingshot for one level and switches it off
 * again. The constructor enables input first, then sets up the stick and the slingshot, and last
 * subscribes to the lobby click and the state changes that lead to DisablePlayer. DisablePlayer
 * keeps the state subscription; Destroy, also run by the destructor, drops both.
 */
#include "game/installer/PlayerManager.h"

#include "game/input/JoystickVirtual.h"
#include "game/input/PlayerInput.h"
#include "game/screens/UIManager.h"

namespace game {

PlayerManager::PlayerManager(IGameStateChanger& stateChanger, IWatcher& watcher, PlayerInput& playerInput,
                             UIManager& uiManager, IPlayerSlingshot& gunController, SkinController& skinController)
    : _stateChanger(stateChanger), _playerInput(playerInput), _gunController(gunController) {
  JoystickVirtual* stick = uiManager.Joystick();
  _playerInput.Enable();
  // The UI may have no joystick; the null is still passed on to the slingshot's Setup.
  if (stick) stick->Setup(&_playerInput);
  _gunController.Setup(uiManager, skinController, watcher, stick);
  lobbyConnection_ = uiManager.OnClickReturnLobbyEvent.Connect([this] { DisablePlayer(); });
  stateConnection_ = _stateChanger.OnStateChanged().Connect([this](GameState s) { OnGameStateChange(s); });
}

PlayerManager::~PlayerManager() { Destroy(); }

void PlayerManager::OnGameStateChange(GameState state) {
  if (state == GameState::GameFail) {
    DisablePlayer();
  } else if (state == GameState::GameComplete) {
    _gunController.ResetValues();
    DisablePlayer();
  }
}

void PlayerManager::DisablePlayer() {
  lobbyConnection_.Disconnect();
  _gunController.HideTrajectory();
  if (!_playerInput.IsDisposed()) _playerInput.Disable();
}

void PlayerManager::Destroy() {
  if (!_playerInput.IsDisposed()) _playerInput.Disable();
  lobbyConnection_.Disconnect();
  stateConnection_.Disconnect();
}

}  // namespace game
