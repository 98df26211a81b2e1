// The exit confirmation over the lobby or the HUD: quit the application, or go back.
#pragma once
#include "game/screens/UIWindow.h"
#include "game/screens/WindowKit.h"

namespace engine {
class Button;
}

namespace game {

class ExitWindow : public UIWindow {
 public:
  engine::Ref<engine::Button> _buttonExitGame;
  engine::Ref<engine::Button> _buttonContinueGame;
  float _endSize = 1.1f;
  float _animationTime = 0.7f;

  void Setup(UIManager& uiManager) override;
  void Teardown() override;
  const char* WindowName() const override { return "ExitWindow"; }

  void OnShow();
  void ExitApplication();
  void ContinueGame();

 private:
  UIManager* _uiManager = nullptr;
  ButtonListeners buttons_;
  engine::ConnectionList connections_;
};

}  // namespace game
