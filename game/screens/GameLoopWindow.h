// The in-game HUD: level caption, coins, ammunition with its low-ammunition warning, the
// progress bar, and the joystick switched on while the HUD shows.
#pragma once
#include "game/screens/UIWindow.h"
#include "game/screens/WindowKit.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class ProgressBar;

class GameLoopWindow : public UIWindow {
 public:
  // Scene data.
  engine::Ref<engine::Image> _warningIcon;
  engine::Ref<engine::Text> _coins;
  engine::Ref<engine::Text> _rewardCoins;
  engine::Ref<engine::Text> _levelText;
  engine::Ref<engine::Text> _ammoText;
  engine::Ref<engine::GameObject> _rewardPanel;
  engine::Ref<ProgressBar> _levelProgressBar;

  void Setup(UIManager& uiManager) override;
  void Teardown() override;
  const char* WindowName() const override { return "GameLoopWindow"; }

  void JoystickEnable();
  void JoystickDisable();
  void UpdateCoinsText(int value);
  void UpdateAmmo(int value);
  bool WarningShown() const { return _warningShow; }

 private:
  bool _warningShow = false;
  UIManager* _uiManager = nullptr;
  engine::ConnectionList connections_;
};

}  // namespace game
