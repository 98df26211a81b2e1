/*
 * Connects one settings row's control to the row's own events. A toggle's change or a button's
 * click comes in through a listener and goes out again with the row's key attached, so whoever
 * listens can tell the rows apart.
 */
#include "game/settings/SettingsContent.h"

#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/settings/Toggle.h"

namespace game {

bool SettingsContent::IsToggle() const { return _toggle.Alive(); }
bool SettingsContent::HasButton() const { return _button.Alive(); }

bool SettingsContent::Setup(bool initialState) {
  if (engine::Image* icon = _icon.Get()) icon->SetSprite(_iconSprite);
  if (engine::Text* title = _title.Get()) title->text = _name;
  // The toggle takes precedence: in a row that has both, the button is left unconnected.
  if (Toggle* toggle = _toggle.Get()) {
    // A zero token means no listener; removing the earlier one keeps a repeated Setup from raising
    // each change twice.
    if (toggleToken_ != 0) toggle->StateChanged.Remove(toggleToken_);
    toggleToken_ = toggle->StateChanged.Add([this](bool value) { OnStateChange(value); });
    // Toggle::Setup raises the initial state, and the row is already subscribed, so StateChanged
    // carries that first value too.
    toggle->Setup(initialState);
    return true;
  }
  engine::Button* button = _button.Get();
  if (!button) {
    engine::Log::Error("No button assigned");
    return false;
  }
  if (clickToken_ != 0) button->onClick.RemoveListener(clickToken_);
  clickToken_ = button->onClick.AddListener([this] { OnButtonClick(); });
  return true;
}

void SettingsContent::OnButtonClick() { OnClick.Raise(_key); }

void SettingsContent::OnStateChange(bool value) { StateChanged.Raise(_key, value); }

void SettingsContent::OnDestroy() {
  // The listeners capture this row, so they must not stay on controls that outlive it.
  if (Toggle* toggle = _toggle.Get(); toggle && toggleToken_ != 0) toggle->StateChanged.Remove(toggleToken_);
  if (engine::Button* button = _button.Get(); button && clickToken_ != 0) button->onClick.RemoveListener(clickToken_);
  toggleToken_ = clickToken_ = 0;
}

}  // namespace game
