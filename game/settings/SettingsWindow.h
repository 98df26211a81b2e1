// The settings screen: rows of switches (sound, music, vibration) and plain buttons, each
// change applied and saved at once.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/screens/UIWindow.h"
#include "game/screens/WindowKit.h"

namespace engine {
class Button;
}

namespace game {

class SettingsContent;

class SettingsWindow : public UIWindow {
 public:
  engine::Ref<engine::Button> _closeButton;
  std::shared_ptr<const engine::AudioClip> _audioClip;

  void Setup(UIManager& uiManager) override;
  void Teardown() override;
  const char* WindowName() const override { return "SettingsWindow"; }

  // Sets up the rows among the window's active descendants. A row with neither a toggle nor a
  // button is reported and skipped.
  void SetupContent();
  void OnButtonClick(const std::string& key);
  void OnStateChange(const std::string& key, bool value);
  void ContinueGame();
  std::vector<SettingsContent*> Rows() const;

 private:
  UIManager* _uiManager = nullptr;
  std::vector<engine::Ref<SettingsContent>> rows_;
  ButtonListeners buttons_;
  engine::ConnectionList connections_;
};

}  // namespace game
