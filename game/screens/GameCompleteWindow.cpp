/*
 * Plays the completion animation as one sequence, then hands over to the shared result reveal.
 * Leaving goes to the next level.
 */
#include "game/screens/GameCompleteWindow.h"

#include "engine/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/UIManager.h"

namespace game {

void GameCompleteWindow::Teardown() {
  // The sequence's callback uses this window, so it is stopped before the base class tears down.
  _sequence.Kill();
  ResultWindow::Teardown();
}

void GameCompleteWindow::AnimationWindow() {
  HideFirstButtonImage();
  _sequence.Kill();
  _sequence = engine::Tweens::NewSequence();
  // With every part present, the caption waits 1.5 s and fades for 1.5 s, the logo scales from 3.0
  // to 3.6 s, and the reveal follows.
  if (engine::Text* caption = _levelText.Get())
    _sequence.Append(engine::Tweens::Fade(*caption, 1, 1.5f).SetDelay(1.5f).SetEase(engine::Ease::InQuad));
  if (engine::Image* background = _background.Get()) _sequence.Join(engine::Tweens::Fade(*background, 1, 1.5f));
  if (engine::GameObject* logo = _logo.Get())
    _sequence.Append(engine::Tweens::Scale(logo->transform(), 1, 0.6f).SetEase(engine::Ease::OutBack));
  _sequence.AppendCallback([this] { AnimationSecondPart(); }).SetTarget(this);
  // The level was advanced when it was completed: the caption names the level just played.
  if (_uiManager) SetText(_levelText, Format("Lvl {0} COMPLETE", _uiManager->Levels().CurrentUserGameLevel() - 1));
  // Tappable at once, while still transparent.
  SetInteractable(_firstButton, true);
}

void GameCompleteWindow::AnimationSecondPart() { RunReveal(0); }

void GameCompleteWindow::LeaveLevel() {
  if (_uiManager) _uiManager->NextLevel();
}

}  // namespace game
