/*
 * Shows one skin's progress and passes clicks on with its key. OnCreate finds the button on the
 * same object and listens to it; Setup can be repeated whenever progress changes, because it adds
 * no listeners.
 */
#include "game/skins/ButtonSkin.h"

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/skins/Skins.h"

namespace game {

void ButtonSkin::OnCreate() {
  _button = GetComponent<engine::Button>();
  if (engine::Button* b = _button.Get()) clickToken_ = b->onClick.AddListener([this] { OnButtonClick(); });
}

void ButtonSkin::Setup(float valueProgress) {
  const bool unlocked = Skins::IsUnlocked(valueProgress);
  if (engine::Image* image = _image.Get()) image->SetFillAmount(valueProgress);
  if (engine::Button* b = _button.Get()) b->SetInteractable(unlocked);
  if (engine::Text* name = _nameText.Get())
    name->color = unlocked ? engine::Color{1, 1, 1, 1} : engine::Color{0.8f, 0.8f, 0.8f, 1};
  size_t colour = unlocked ? 0 : 1;
  // With only one colour in the list, a locked skin (index 1) keeps the background it had.
  if (engine::Image* back = _back.Get(); back && colour < _colors.size()) back->color = _colors[colour];
  if (engine::Image* rays = _rays.Get()) rays->gameObject()->SetActive(unlocked);
}

void ButtonSkin::OnDestroy() {
  // The listener captures this item, so it must not outlive it on the button.
  if (engine::Button* b = _button.Get(); b && clickToken_ != 0) b->onClick.RemoveListener(clickToken_);
  clickToken_ = 0;
}

}  // namespace game
