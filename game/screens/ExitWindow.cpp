/*
 * Offers quitting or going back, and pulses the continue button whenever the window shows. Setup
 * wires the buttons and the show event; Teardown undoes both and stops the pulse.
 */
#include "game/screens/ExitWindow.h"

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Controls.h"
#include "game/screens/UIManager.h"

namespace game {

void ExitWindow::Setup(UIManager& uiManager) {
  _uiManager = &uiManager;
  buttons_.Add(_buttonExitGame, [this] { ExitApplication(); });
  buttons_.Add(_buttonContinueGame, [this] { ContinueGame(); });
  connections_.Add(OnShowing.Connect([this] { OnShow(); }));
}

void ExitWindow::Teardown() {
  connections_.Clear();
  KillTweens(_buttonContinueGame);
  buttons_.RemoveAll();
}

// Killing the old pulse and restoring scale 1 first makes each showing start from the same size,
// even if the last pulse stopped halfway.
void ExitWindow::OnShow() {
  engine::Button* button = _buttonContinueGame.Get();
  if (!button) return;
  engine::Tweens::Kill(button->gameObject());
  button->transform().SetLocalScale({1, 1, 1});
  Pulse(*button->gameObject(), _endSize, _animationTime);
}

void ExitWindow::ExitApplication() {
  // Both buttons are locked, so a second tap cannot act while the quit is pending.
  KillTweens(_buttonContinueGame);
  SetInteractable(_buttonExitGame, false);
  SetInteractable(_buttonContinueGame, false);
  engine::Platform::RequestQuit();
}

void ExitWindow::ContinueGame() {
  KillTweens(_buttonContinueGame);
  if (_uiManager) _uiManager->ShowPreviousWindow();
}

}  // namespace game
