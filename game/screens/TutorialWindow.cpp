/*
 * Teaches the pull, aim and release gestures in order, then starts play. Showing the window
 * schedules Step01 after a second; from there OnUpdate watches the virtual stick and moves
 * _stepTutorial forward. Each step swaps the text and the hint animation. _sequence holds the hint
 * animation now running, and the later steps kill it before starting theirs. CompleteTutorial
 * saves the finished flag and calls the manager's ButtonStart.
 */
#include "game/screens/TutorialWindow.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Stores.h"
#include "engine/camera/Viewport.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/input/JoystickVirtual.h"
#include "game/screens/UIManager.h"

namespace game {

void TutorialWindow::Setup(UIManager& uiManager) {
  _uiManager = &uiManager;
  isTutorialComplete_ = engine::Stores::Save().GetBool(kSaveKey, false);
  connections_.Add(OnShowing.Connect([this] { DelayStartTutorial(); }));
}

void TutorialWindow::Teardown() {
  // The sequence's callbacks use this window, so it must not run on after teardown.
  _sequence.Kill();
  KillMessageTweens();
  connections_.Clear();
}

// The release step's pulse runs outside _sequence, so killing _sequence does not reach it.
void TutorialWindow::KillMessageTweens() {
  if (engine::Text* message = _message.Get()) engine::Tweens::Kill(message);
}

void TutorialWindow::DelayStartTutorial() {
  // Keeps OnUpdate idle during the delay, when _stepTutorial may still hold a step from an earlier
  // showing.
  started_ = false;
  // Bound to this window: the delayed start ends with it.
  Invoke([this] { Step01(); }, 1.0f);
}

// The joined fades run alongside the message's; the callback comes after them and starts the
// step's looping hand motion.
void TutorialWindow::FadeInHints(void (TutorialWindow::*then)()) {
  _sequence = engine::Tweens::NewSequence();
  if (engine::Text* message = _message.Get())
    _sequence.Append(engine::Tweens::Fade(*message, 1, _durationFade).SetEase(engine::Ease::InQuad));
  if (engine::Image* stick = _stickJoystick.Get()) _sequence.Join(engine::Tweens::Fade(*stick, 0.88f, _durationFade));
  if (engine::Image* hand = _hand.Get()) _sequence.Join(engine::Tweens::Fade(*hand, 0.88f, _durationFade));
  _sequence.AppendCallback([this, then] { (this->*then)(); });
}

void TutorialWindow::Step01() {
  _stepTutorial = StepTutorial::Step01;
  started_ = true;
  // The stick is off while the HUD is hidden, so no touch can be reported before this step.
  if (_uiManager)
    if (JoystickVirtual* stick = _uiManager->Joystick()) stick->SetEnabled(true);
  FadeInHints(&TutorialWindow::LoopHandDragPull);
  SetText(_message, "tap to pull");
}

void TutorialWindow::LoopHandDragPull() {
  engine::Image* hand = _hand.Get();
  if (!hand) return;
  engine::Vec3 p = hand->transform().position();
  _sequence.Kill();
  _sequence = engine::Tweens::NewSequence();
  // From y 400 the hand slides down to 320 in 1.5 s, rests 1 s, then jumps back and repeats.
  _sequence.Append(engine::Tweens::Move(hand->transform(), {p.x, p.y - 80, p.z}, 1.5f).SetEase(engine::Ease::OutQuad))
      .AppendInterval(1)
      .SetLoops(-1, engine::LoopType::Restart);
}

void TutorialWindow::Step02() {
  _stepTutorial = StepTutorial::Step02;
  KillMessageTweens();
  _sequence.Kill();
  FadeInHints(&TutorialWindow::LoopHandDragAim);
  SetText(_message, "drag to aim");
}

void TutorialWindow::LoopHandDragAim() {
  engine::Image* hand = _hand.Get();
  if (!hand) return;
  // The pull loop changes only y, so stopping it midway leaves x alone; from x 540 the sweep runs
  // between 420 and 660 at half the viewport height.
  engine::Vec3 p = hand->transform().position();
  float x = p.x - 120;
  float y = engine::Viewport::Height() * 0.5f;
  hand->transform().SetPosition({x, y, p.z});
  _sequence.Kill();
  _sequence = engine::Tweens::NewSequence();
  _sequence.Append(engine::Tweens::Move(hand->transform(), {x + 240, y, p.z}, 1.1f))
      .SetLoops(-1, engine::LoopType::Yoyo);
}

void TutorialWindow::Step03() {
  _stepTutorial = StepTutorial::Step03;
  _sequence.Kill();
  _sequence = engine::Tweens::NewSequence();
  if (engine::Image* hand = _hand.Get()) _sequence.Append(engine::Tweens::Fade(*hand, 0, _durationFade));
  if (engine::Image* stick = _stickJoystick.Get()) _sequence.Join(engine::Tweens::Fade(*stick, 0, _durationFade));
  SetText(_message, "release");
  if (engine::Text* message = _message.Get())
    engine::Tweens::Fade(*message, 0.5f, _durationFade).SetLoops(-1, engine::LoopType::Yoyo);
}

void TutorialWindow::CompleteTutorial() {
  _stepTutorial = StepTutorial::Complete;
  _sequence.Kill();
  // The message's endless pulse from the release step ends here, before the message fades out.
  KillMessageTweens();
  _sequence = engine::Tweens::NewSequence();
  if (engine::Image* hand = _hand.Get()) _sequence.Append(engine::Tweens::Fade(*hand, 0, _durationFade));
  if (engine::Image* stick = _stickJoystick.Get()) _sequence.Join(engine::Tweens::Fade(*stick, 0, _durationFade));
  if (engine::Text* message = _message.Get()) _sequence.Join(engine::Tweens::Fade(*message, 0, _durationFade));
  // Written before ButtonStart, so anything that runs from that call already finds the flag set.
  engine::Stores::Save().SetBool(kSaveKey, true);
  isTutorialComplete_ = true;
  if (_uiManager) _uiManager->ButtonStart();
}

void TutorialWindow::OnUpdate() {
  if (!started_ || !_uiManager) return;
  JoystickVirtual* stick = _uiManager->Joystick();
  if (!stick) return;
  // These are separate ifs, so one update can pass two steps: a touch already pulled past 0.9 goes
  // from Step01 to Step03 at once. Letting go in Step02 without reaching 0.9 changes nothing; the
  // release counts only in Step03.
  if (_stepTutorial == StepTutorial::Step01 && stick->IsTouch()) Step02();
  if (_stepTutorial == StepTutorial::Step02 && stick->Direction().Length() > 0.9f) Step03();
  if (_stepTutorial == StepTutorial::Step03 && !stick->IsTouch()) CompleteTutorial();
}

}  // namespace game
