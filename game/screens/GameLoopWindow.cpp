/*
 * Keeps the in-game display in step with the level's coins, ammunition and destruction progress
 * through event connections. Setup makes the connections and writes the starting values; Teardown
 * stops the tweens and drops the connections. Showing and hiding the window switches the joystick
 * on and off.
 */
#include "game/screens/GameLoopWindow.h"

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/input/JoystickVirtual.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/UIManager.h"

namespace game {

void GameLoopWindow::Setup(UIManager& uiManager) {
  _uiManager = &uiManager;
  if (ProgressBar* bar = _levelProgressBar.Get()) bar->Setup(0);
  SetText(_levelText, Format("LvL {0}", uiManager.Levels().CurrentUserGameLevel()));
  connections_.Add(uiManager.CoinsChanger().OnCoinsChanged().Connect([this](int v) { UpdateCoinsText(v); }));
  // The events report later changes, so the current value is written once by hand, and likewise
  // for ammunition below.
  UpdateCoinsText(uiManager.CoinsChanger().Coins());
  connections_.Add(uiManager.GunController().OnUpdateAmmoEvent().Connect([this](int v) { UpdateAmmo(v); }));
  SetText(_ammoText, Format("{0}", uiManager.GunController().Ammo()));
  engine::Ref<ProgressBar> bar = _levelProgressBar;
  connections_.Add(uiManager.DestructibleObjectProgress().Connect([bar](float v) {
    if (ProgressBar* b = bar.Get()) b->ChangeValue(v);
  }));
  connections_.Add(OnShowing.Connect([this] { JoystickEnable(); }));
  connections_.Add(OnHide.Connect([this] { JoystickDisable(); }));
}

void GameLoopWindow::Teardown() {
  // The warning's pulse runs on its icon's object, so it is killed there.
  if (engine::GameObject* panel = _rewardPanel.Get()) engine::Tweens::Kill(panel);
  if (engine::Image* icon = _warningIcon.Get()) engine::Tweens::Kill(icon->gameObject());
  connections_.Clear();
}

void GameLoopWindow::JoystickEnable() {
  if (_uiManager)
    if (JoystickVirtual* stick = _uiManager->Joystick()) stick->SetEnabled(true);
}

void GameLoopWindow::JoystickDisable() {
  if (_uiManager)
    if (JoystickVirtual* stick = _uiManager->Joystick()) stick->SetEnabled(false);
}

void GameLoopWindow::UpdateCoinsText(int value) { SetText(_coins, Format("{0}", value)); }

// The warning starts once: going from 3 to 2 shows nothing, 1 shows and pulses the icon, and 0
// returns early because the flag is already set. The number itself is updated every time.
void GameLoopWindow::UpdateAmmo(int value) {
  SetText(_ammoText, Format("{0}", value));
  if (value > 1 || _warningShow) return;
  _warningShow = true;
  if (engine::Image* icon = _warningIcon.Get()) {
    icon->gameObject()->SetActive(true);
    Pulse(*icon->gameObject(), 1.1f, 0.4f);
  }
}

}  // namespace game
