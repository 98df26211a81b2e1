// The level's lobby: the start button (pulsing), the shop and settings buttons, the upgrade
// buttons, the level caption and the coins.
#pragma once
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/audio/AudioClip.h"
#include "game/screens/UIWindow.h"
#include "game/screens/WindowKit.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class LobbyWindow : public UIWindow {
 public:
  // Scene data.
  engine::Ref<engine::Button> _buttonStartGame;
  engine::Ref<engine::Button> _buttonOpenShop;
  std::vector<engine::Ref<engine::Component>> _buttonsUpgrade;  // each an IUpgradeButton
  engine::Ref<engine::Text> _levelText;
  engine::Ref<engine::Text> _coins;
  std::shared_ptr<const engine::AudioClip> _audioClip;
  float _endSize = 1.1f;
  float _animationTime = 0.7f;
  engine::Vec2 _defaultPosition{0, 0};

  // Raised after the start button has started play (the earning network hides its menu). One
  // per run, like every "static" event (engine/RunState.h).
  static engine::Event<>& OnStartGame();

  void Setup(UIManager& uiManager) override;
  void Teardown() override { Unsubscribe(); }
  const char* WindowName() const override { return "LobbyWindow"; }

  void OnShow();
  void UpdateCoinsText(int value);
  void ClickButtonStart();
  void ClickButtonSettings();
  void ClickButtonShop();
  // Makes the lobby inert: no listeners, upgrade buttons torn down. Safe to run twice.
  void Unsubscribe();

 private:
  UIManager* _uiManager = nullptr;
  ButtonListeners buttons_;
  engine::ConnectionList connections_;
};

}  // namespace game
