// One row of the settings screen: a switch key, an icon, a title and either a two-state toggle
// or a plain button.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class Toggle;

class SettingsContent : public engine::Component {
 public:
  engine::Event<std::string, bool> StateChanged;
  engine::Event<std::string> OnClick;

  // Scene data.
  std::string _key;
  std::string _iconSprite;
  std::string _name;
  engine::Ref<engine::Button> _button;
  engine::Ref<Toggle> _toggle;
  engine::Ref<engine::Image> _icon;
  engine::Ref<engine::Text> _title;

  bool IsToggle() const;
  bool HasButton() const;
  const std::string& Key() const { return _key; }

  // False, with "No button assigned" logged, for a row with neither a toggle nor a button.
  bool Setup(bool initialState);
  void OnButtonClick();
  void OnStateChange(bool value);

  void OnDestroy() override;

 private:
  engine::ListenerToken toggleToken_ = 0;
  engine::ListenerToken clickToken_ = 0;
};

}  // namespace game
