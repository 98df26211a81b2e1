// A two-state switch with a sliding handle: tapping flips it, slides the handle to x = 25 (on)
// or -25 (off) and recolours handle and track. StateChanged carries the state after every change
// and once at set-up.
#pragma once
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

class Toggle : public engine::Component {
 public:
  struct Colors {
    engine::Color Handle = engine::Color::White();
    engine::Color Background = engine::Color::White();
  };

  engine::Event<bool> StateChanged;

  // Scene data.
  Colors _enabledColors;
  Colors _disabledColors;
  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Image> _handleImage;
  engine::Ref<engine::Image> _backgroundImage;
  engine::Vec2 _handlePosition{0, 0};

  void Setup(bool initialState);
  void ToggleState();
  void OnButtonClick();
  bool CurrentState() const { return _currentState; }

  void OnDestroy() override;

 private:
  engine::Ref<engine::RectTransform> _rect;
  bool _currentState = false;
  engine::ListenerToken clickToken_ = 0;
};

}  // namespace game
