// The level's window manager: finds every window under the main canvas, hands itself to each
// once, shows the window of each game state, remembers one previous window for the overlay
// screens' close buttons, and carries the actions the windows trigger (start, restart, next
// level, upgrades, settings, shop and the device's Back key).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "game/IGameState.h"
#include "game/screens/ScreenPorts.h"
#include "game/screens/UIWindow.h"

namespace engine {
class Canvas;
}

namespace game {

class GameSettingsSlingshot;
class JoystickVirtual;
class PlayerInput;
class SkinController;

class UIManager {
 public:
  using UpgradeCallback = std::function<void(int)>;
  // The stat's key and the callback that receives its next price; the slingshot listens.
  using UpgradeEvent = engine::Event<const std::string&, const UpgradeCallback&>;

  UIManager(IGameStateChanger& stateChanger, engine::Canvas& canvas, IScreenWallet& coinsChanger,
            PlayerInput& playerInput, GameSettingsSlingshot& setting, engine::Event<float>& destructibleObjectProgress,
            IScreenSlingshot& gun, SkinController& skinController, ILevelProgression& levels);
  ~UIManager();
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // Collects every window under the canvas (inactive ones included), sets each up, reports
  // the windows a level must have and lacks, and only then finds the joystick.
  void SetupWindows();

  template <typename T>
  T* GetWindow() const {
    for (const auto& w : _windows)
      if (auto* t = dynamic_cast<T*>(w.Get())) return t;
    return nullptr;
  }
  // Shows the first window of type T and hides every other one.
  template <typename T>
  void ShowMenu() {
    ShowMenuWhere([](UIWindow& w) { return dynamic_cast<T*>(&w) != nullptr; });
  }
  void ShowPreviousWindow();

  void OnGameStateChange(GameState state);
  void ButtonStart();
  void ButtonUpgrade(const std::string& key, const UpgradeCallback& callback);
  void ButtonBack();
  void RestartLevel();
  void NextLevel();
  void OnClickReturnLobby();
  void OpenSettings();
  void OpenShop();
  bool GetSettingsValue(const std::string& key) const;
  void ChangeSetting(const std::string& key, bool value);
  void Destroy();

  UpgradeEvent OnUpgradeButtonEvent;
  engine::Event<> OnClickReturnLobbyEvent;

  engine::Event<float>& DestructibleObjectProgress() const { return _destructibleObjectProgress; }
  IScreenWallet& CoinsChanger() const { return _coinsChanger; }
  IScreenSlingshot& GunController() const { return _gun; }
  game::SkinController& SkinController() const { return _skinController; }
  ILevelProgression& Levels() const { return _levels; }
  IGameStateChanger& StateChanger() const { return _stateChanger; }
  PlayerInput& Input() const { return _playerInput; }
  JoystickVirtual* Joystick() const;
  void SetJoystick(JoystickVirtual* joystick);
  engine::Canvas& Canvas() const { return _canvas; }

  UIWindow* ActiveWindow() const { return _activeWindow.Get(); }
  UIWindow* PreviousWindow() const { return _previousWindow.Get(); }
  std::vector<UIWindow*> Windows() const;
  // The window types a level needs and its canvas lacks (or holds twice), found at set-up.
  const std::vector<std::string>& WindowProblems() const { return _windowProblems; }

 private:
  void ShowMenuWhere(const std::function<bool(UIWindow&)>& isWanted);
  void ShowWindowOfState(GameState state);
  void CheckWindows();

  engine::Canvas& _canvas;
  PlayerInput& _playerInput;
  GameSettingsSlingshot& _setting;
  IGameStateChanger& _stateChanger;
  engine::Ref<UIWindow> _previousWindow;
  engine::Ref<UIWindow> _activeWindow;
  std::vector<engine::Ref<UIWindow>> _windows;
  engine::Event<float>& _destructibleObjectProgress;
  IScreenWallet& _coinsChanger;
  engine::Ref<JoystickVirtual> _joystick;
  IScreenSlingshot& _gun;
  game::SkinController& _skinController;
  ILevelProgression& _levels;
  std::vector<std::string> _windowProblems;
  engine::ScopedConnection stateConnection_;
  engine::ScopedConnection backConnection_;
};

}  // namespace game
