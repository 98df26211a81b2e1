/*
 * Holds an on/off state and shows it through colours and handle position. Setup and taps both set
 * _currentState first and then call ToggleState, which flips nothing itself but announces and
 * draws the current state.
 */
#include "game/settings/Toggle.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

void Toggle::Setup(bool initialState) {
  _currentState = initialState;
  if (engine::Button* button = _button.Get()) {
    if (clickToken_ != 0) button->onClick.RemoveListener(clickToken_);
    clickToken_ = button->onClick.AddListener([this] { OnButtonClick(); });
  }
  // Without a handle image _rect stays empty, and OnButtonClick then ignores taps.
  if (engine::Image* handle = _handleImage.Get()) _rect = &handle->rectTransform();
  ToggleState();
}

void Toggle::ToggleState() {
  // Listeners run before the redraw, so they see the new CurrentState but the old handle position.
  StateChanged.Raise(_currentState);
  const Colors& colors = _currentState ? _enabledColors : _disabledColors;
  float x = _currentState ? 25.0f : -25.0f;
  if (engine::Image* handle = _handleImage.Get()) handle->color = colors.Handle;
  if (engine::Image* track = _backgroundImage.Get()) track->color = colors.Background;
  _handlePosition.x = x;
  if (engine::RectTransform* rect = _rect.Get()) rect->SetAnchoredPosition({x, _handlePosition.y});
}

void Toggle::OnButtonClick() {
  if (!_rect.Get()) return;
  _currentState = !_currentState;
  ToggleState();
}

void Toggle::OnDestroy() {
  if (engine::Button* button = _button.Get(); button && clickToken_ != 0) button->onClick.RemoveListener(clickToken_);
  clickToken_ = 0;
}

}  // namespace game
