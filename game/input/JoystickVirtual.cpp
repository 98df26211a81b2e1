/*
 * Drives the virtual stick by polling the touch action once a frame. Setup has to run first, as
 * updates do nothing without an input. A press places the circle, each held frame moves knob and
 * direction through StepStick, and a release resets the stick.
 */
#include "game/input/JoystickVirtual.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/input/JoystickMath.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

void JoystickVirtual::Setup(PlayerInput* playerInput) {
  _rectCircle = engine::RectTransform::Of(gameObject());
  _circleImage = gameObject()->GetComponent<engine::Image>();
  if (engine::Transform* knob = transform().childCount() > 0 ? transform().GetChild(0) : nullptr) {
    _rectStick = engine::RectTransform::Of(&knob->gameObject());
    _stickImage = knob->gameObject().GetComponent<engine::Image>();
  }
  _playerInput = playerInput;
  Reset();
}

Vec2 JoystickVirtual::FingerPosition() const {
  // Disposing the input clears its action pointers, so this is checked before an action is used.
  if (!_playerInput || _playerInput->IsDisposed()) return {};
  return _playerInput->Player().TouchPosition()->ReadValueVector2();
}

void JoystickVirtual::OnUpdate() {
  if (!_playerInput || _playerInput->IsDisposed()) return;
  engine::InputAction* touch = _playerInput->Player().Touch();
  if (touch->WasPressedThisFrame()) {
    // A press that starts over the user interface belongs to it: nothing more this frame.
    engine::EventSystem* events = engine::EventSystem::Find();
    if (events && events->IsPointerOverUi()) return;
    StartInput();
  }
  // A press and release in the same frame raise both events in that order, and the stick is then
  // not stepped, because EndInput has cleared the touch flag.
  if (touch->WasReleasedThisFrame()) EndInput();
  if (isTouch_) PerformedInput();
}

void JoystickVirtual::StartInput() {
  isTouch_ = true;
  const Vec2 finger = FingerPosition();
  // PerformedInput measures the finger from the circle's position, so the offset starts at zero
  // wherever the touch lands.
  if (auto* circle = _rectCircle.Get()) circle->transform().SetPosition({finger.x, finger.y, 0});
  if (auto* knob = _rectStick.Get()) knob->transform().SetPosition({finger.x, finger.y, 0});
  OnTouchDownEvent.Raise();
}

void JoystickVirtual::PerformedInput() {
  const Vec3 circle = _rectCircle ? _rectCircle->transform().position() : Vec3{};
  StickState state{_rectStick ? _rectStick->anchoredPosition() : Vec2{}, _direction};
  state = StepStick(state, circle, FingerPosition(), _limitOffsetStickImage, _sensitivity, _speedStickImage,
                    engine::Time::deltaTime());
  if (auto* knob = _rectStick.Get()) knob->SetAnchoredPosition(state.knob);
  _direction = state.direction;
}

void JoystickVirtual::Reset() {
  isTouch_ = false;
  _direction = {};
  engine::Image* circle = _circleImage.Get();
  engine::Image* knob = _stickImage.Get();
  if (circle && knob) {
    circle->SetEnabled(false);
    knob->SetEnabled(false);
  }
}

void JoystickVirtual::EndInput() {
  // The reset comes before the event, so handlers already see no touch and a zero direction; one
  // that needs the last direction must have read it earlier.
  Reset();
  OnTouchReleasedEvent.Raise();
}

}  // namespace game
