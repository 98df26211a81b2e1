// The skin shop: one item per skin, refreshed each time the shop shows; choosing an unlocked
// skin selects it at once.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/screens/UIWindow.h"
#include "game/screens/WindowKit.h"

namespace engine {
class Button;
}

namespace game {

class ButtonSkin;

class ShopWindow : public UIWindow {
 public:
  engine::Ref<engine::Button> _closeButton;
  std::shared_ptr<const engine::AudioClip> _audioClip;

  void Setup(UIManager& uiManager) override;
  void Teardown() override;
  const char* WindowName() const override { return "ShopWindow"; }

  // Collects the items among the window's active descendants.
  void SetupContent();
  void UpdateSkinButton();
  void OnButtonClick(int numSkin);
  void ContinueGame();
  std::vector<ButtonSkin*> Items() const;

 private:
  UIManager* _uiManager = nullptr;
  std::vector<engine::Ref<ButtonSkin>> _buttonSkins;
  ButtonListeners buttons_;
  engine::ConnectionList connections_;
};

}  // namespace game
