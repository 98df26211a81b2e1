// One skin in the shop: its picture filled to its progress, selectable once unlocked.
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class ButtonSkin : public engine::Component {
 public:
  // Scene data.
  int _key = 0;
  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Image> _back;
  engine::Ref<engine::Image> _rays;
  std::vector<engine::Color> _colors;  // 0: unlocked background, 1: locked background
  engine::Ref<engine::Text> _nameText;

  engine::Event<int> OnClick;

  int Key() const { return _key; }
  void Setup(float valueProgress);
  void OnButtonClick() { OnClick.Raise(_key); }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Button> _button;
  engine::ListenerToken clickToken_ = 0;
};

}  // namespace game
