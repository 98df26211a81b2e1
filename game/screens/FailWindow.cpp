/*
 * Adds the fail screen's own parts to the shared result window: live level progress, a random coin
 * consolation, and a restart as the way out.
 */
#include "game/screens/FailWindow.h"

#include "engine/Clock.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/ScreenPorts.h"
#include "game/screens/UIManager.h"

namespace game {

void FailWindow::Setup(UIManager& uiManager) {
  ResultWindow::Setup(uiManager);
  if (ProgressBar* bar = _levelProgressBar.Get()) bar->Setup(0);
  // The handler captures the checked reference, not the window, so a destroyed bar is skipped.
  engine::Ref<ProgressBar> bar = _levelProgressBar;
  connections_.Add(uiManager.DestructibleObjectProgress().Connect([bar](float v) {
    if (ProgressBar* b = bar.Get()) b->ChangeValue(v);
  }));
}

void FailWindow::AnimationWindow() {
  HideFirstButtonImage();
  RunReveal(0.3f);
  // Coins are added before the reward text below reads the total, so the caption includes them.
  if (_coinsAsset) _coinsAsset->AddCoin(engine::Random::Range(15, 30));
  if (!_uiManager) return;
  SetText(_levelText, Format("Lvl {0}", _uiManager->Levels().CurrentUserGameLevel()));
  SetText(_coinsReward, Format("+{0}", _coinsAsset ? _coinsAsset->LevelCoinsReward() : 0));
}

void FailWindow::LeaveLevel() {
  if (_uiManager) _uiManager->RestartLevel();
}

}  // namespace game
