// The play area's virtual stick: a touch that begins anywhere outside the user interface
// starts it (touch-down event), the finger's offset from where it began becomes its
// direction (clamped, scaled and chased with a lag), and the release ends it (release event).
// The stick object carries the circle image; its first child carries the knob image.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/input/PlayerInput.h"

namespace game {

class JoystickVirtual : public engine::Component {
 public:
  // Scene data.
  int _limitOffsetStickImage = 100;  // screen pixels of finger offset the stick takes into account
  float _speedStickImage = 10;       // how fast the knob and the direction follow (per second)
  float _sensitivity = 0.01f;        // pixels to direction units

  engine::Event<> OnTouchDownEvent;
  engine::Event<> OnTouchReleasedEvent;

  // Takes the images and their rectangles from this object and its first child, keeps the
  // input and resets the stick.
  void Setup(PlayerInput* playerInput);
  engine::Vec3 Direction() const { return {_direction.x, _direction.y, 0}; }
  bool IsTouch() const { return isTouch_; }
  void SetIsTouch(bool touch) { isTouch_ = touch; }

  void Reset();
  void StartInput();
  void PerformedInput();
  // Reset, then the release event.
  void EndInput();

  void OnUpdate() override;
  void OnDisable() override { Reset(); }

 private:
  engine::Vec2 FingerPosition() const;

  PlayerInput* _playerInput = nullptr;
  engine::Ref<engine::Image> _circleImage;
  engine::Ref<engine::Image> _stickImage;
  engine::Ref<engine::RectTransform> _rectCircle;
  engine::Ref<engine::RectTransform> _rectStick;
  engine::Vec3 _direction{};
  bool isTouch_ = false;
};

}  // namespace game
