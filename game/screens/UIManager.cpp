/*
 * Turns state changes, the Back action and the windows' button calls into window switches. The
 * buttons that start, restart or leave a level show no window themselves: they set a state, and
 * the connection made in the constructor brings it back through OnGameStateChange, which picks the
 * window. Settings, shop and exit are overlays that leave the state alone; they disable player
 * input and count on ShowPreviousWindow to enable it again. Switching depends on the window list,
 * so the constructor fills it through SetupWindows.
 */
#include "game/screens/UIManager.h"

#include <typeinfo>

#include "analytics/reporters/QelvAnalyticsGame.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "game/input/JoystickVirtual.h"
#include "game/input/PlayerInput.h"
#include "game/screens/ExitWindow.h"
#include "game/screens/FailWindow.h"
#include "game/screens/GameCompleteWindow.h"
#include "game/screens/GameLoopWindow.h"
#include "game/screens/LobbyWindow.h"
#include "game/screens/TutorialWindow.h"
#include "game/services/HapticManager.h"
#include "game/services/SoundManager.h"
#include "game/settings/GameSettingsSlingshot.h"
#include "game/settings/SettingsWindow.h"
#include "game/skins/ShopWindow.h"

namespace game {

// Keeps references only, so each service passed in, and the canvas, must outlive the manager.
UIManager::UIManager(IGameStateChanger& stateChanger, engine::Canvas& canvas, IScreenWallet& coinsChanger,
                     PlayerInput& playerInput, GameSettingsSlingshot& setting,
                     engine::Event<float>& destructibleObjectProgress, IScreenSlingshot& gun,
                     game::SkinController& skinController, ILevelProgression& levels)
    : _canvas(canvas),
      _playerInput(playerInput),
      _setting(setting),
      _stateChanger(stateChanger),
      _destructibleObjectProgress(destructibleObjectProgress),
      _coinsChanger(coinsChanger),
      _gun(gun),
      _skinController(skinController),
      _levels(levels) {
  stateConnection_ = _stateChanger.OnStateChanged().Connect([this](GameState s) { OnGameStateChange(s); });
  // Without a Back action the manager still works; ButtonBack is then simply not triggered by the
  // device.
  if (engine::InputAction* back = _playerInput.Player().Back())
    backConnection_ = back->performed.Connect([this](const engine::InputCallbackContext&) { ButtonBack(); });
  SetupWindows();
}

UIManager::~UIManager() { Destroy(); }

void UIManager::SetupWindows() {
  // Starting from an empty list lets a second call rebuild it; otherwise each window would be held
  // twice and reported as a duplicate.
  _windows.clear();
  for (UIWindow* w : _canvas.gameObject()->GetComponentsInChildren<UIWindow>(true)) _windows.emplace_back(w);
  CheckWindows();
  // Windows are set up before the joystick lookup below, so a window must not rely on Joystick()
  // inside its own Setup.
  for (const auto& w : _windows)
    if (UIWindow* window = w.Get()) window->Setup(*this);
  _joystick = _canvas.gameObject()->GetComponentInChildren<JoystickVirtual>(true);
  if (!_joystick.Get()) engine::Log::Error("UIManager: the level has no JoystickVirtual under its canvas");
}

// Problems are logged and recorded but stop nothing: set-up goes on with the windows that were
// found.
void UIManager::CheckWindows() {
  _windowProblems.clear();
  struct Need {
    const char* name;
    bool (*is)(UIWindow*);
  };
  const Need needs[] = {
      {"LobbyWindow", [](UIWindow* w) { return dynamic_cast<LobbyWindow*>(w) != nullptr; }},
      {"TutorialWindow", [](UIWindow* w) { return dynamic_cast<TutorialWindow*>(w) != nullptr; }},
      {"GameLoopWindow", [](UIWindow* w) { return dynamic_cast<GameLoopWindow*>(w) != nullptr; }},
      {"FailWindow", [](UIWindow* w) { return dynamic_cast<FailWindow*>(w) != nullptr; }},
      {"GameCompleteWindow", [](UIWindow* w) { return dynamic_cast<GameCompleteWindow*>(w) != nullptr; }},
      {"ExitWindow", [](UIWindow* w) { return dynamic_cast<ExitWindow*>(w) != nullptr; }},
      {"ShopWindow", [](UIWindow* w) { return dynamic_cast<ShopWindow*>(w) != nullptr; }},
      {"SettingsWindow", [](UIWindow* w) { return dynamic_cast<SettingsWindow*>(w) != nullptr; }},
  };
  for (const Need& need : needs) {
    int count = 0;
    // A dead reference gives null, the cast of null is null, and so it counts as 0. Two
    // ShopWindows give a count of 2 and the problem "ShopWindow appears more than once".
    for (const auto& w : _windows) count += need.is(w.Get()) ? 1 : 0;
    if (count == 1) continue;
    std::string problem = std::string(need.name) + (count == 0 ? " is missing" : " appears more than once");
    engine::Log::Error("UIManager: the level's canvas is misconfigured: " + problem);
    _windowProblems.push_back(problem);
  }
}

std::vector<UIWindow*> UIManager::Windows() const {
  std::vector<UIWindow*> out;
  for (const auto& w : _windows)
    if (UIWindow* window = w.Get()) out.push_back(window);
  return out;
}

JoystickVirtual* UIManager::Joystick() const { return _joystick.Get(); }
void UIManager::SetJoystick(JoystickVirtual* joystick) { _joystick = joystick; }

// The active and previous references move only when a window matches. Opening settings from the
// lobby makes the lobby previous and settings active. If the active window is already gone, the
// previous one is kept as it was.
void UIManager::ShowMenuWhere(const std::function<bool(UIWindow&)>& isWanted) {
  for (const auto& ref : _windows) {
    UIWindow* w = ref.Get();
    if (!w) continue;
    if (isWanted(*w)) {
      if (_activeWindow.Get()) _previousWindow = _activeWindow;
      _activeWindow = w;
      w->Show();
    } else {
      w->Hide();
    }
  }
}

// Closes an overlay. Every window is hidden first, so the one returned to raises OnHide and then
// OnShowing. The swap turns active settings and previous lobby into active lobby and previous
// settings.
void UIManager::ShowPreviousWindow() {
  _playerInput.Enable();
  for (const auto& ref : _windows)
    if (UIWindow* w = ref.Get()) w->Hide();
  std::swap(_activeWindow, _previousWindow);
  if (UIWindow* w = _activeWindow.Get()) {
    w->Show();
    return;
  }
  // The window to return to is gone: show the one the game state calls for instead.
  engine::Log::Warning("UIManager: the previous window is gone; showing the window of the current state");
  _activeWindow.Reset();
  // If the current state is None or GameSave this shows nothing, and all windows stay hidden by
  // the loop above.
  ShowWindowOfState(_stateChanger.CurrentState());
}

void UIManager::ShowWindowOfState(GameState state) {
  switch (state) {
    case GameState::Setup: ShowMenu<LobbyWindow>(); break;
    case GameState::Tutorial: ShowMenu<TutorialWindow>(); break;
    case GameState::GameLoop: ShowMenu<GameLoopWindow>(); break;
    case GameState::GameFail: ShowMenu<FailWindow>(); break;
    case GameState::GameComplete: ShowMenu<GameCompleteWindow>(); break;
    // These states leave the windows as they are, so the last screen stays up while RestartLevel
    // or NextLevel goes on to load.
    case GameState::None:
    case GameState::GameSave: break;
  }
}

void UIManager::OnGameStateChange(GameState state) {
  // The lobby is unsubscribed before the switch, so this is done by the time its Hide and the play
  // window's Show raise their notices.
  if (state == GameState::GameLoop)
    if (LobbyWindow* lobby = GetWindow<LobbyWindow>()) lobby->Unsubscribe();
  ShowWindowOfState(state);
}

void UIManager::ButtonStart() {
  if (HapticManager* haptic = HapticManager::Instance()) haptic->PlayLightHaptic();
  TutorialWindow* tutorial = GetWindow<TutorialWindow>();
  // Without a tutorial window (already reported at set-up) play starts directly.
  if (!tutorial || tutorial->IsTutorialComplete()) {
    // The level start is reported here only when play begins at once; the branch that opens the
    // tutorial sends no report.
    analytics::QelvAnalyticsGame::LevelStart(_levels.CurrentUserGameLevel(), _levels.CurrentUserLevelCount(),
                                             _levels.CurrentUserGameLevelAttempt());
    _stateChanger.SetState(GameState::GameLoop);
  } else {
    _stateChanger.SetState(GameState::Tutorial);
  }
}

// With no listener the callback is not called, so a caller must not depend on getting a price
// back.
void UIManager::ButtonUpgrade(const std::string& key, const UpgradeCallback& callback) {
  if (OnUpgradeButtonEvent.Empty()) return;
  OnUpgradeButtonEvent.Raise(key, callback);
}

// Back acts only in the lobby and during play. The state does not change here, which lets
// ShowPreviousWindow return to either one.
void UIManager::ButtonBack() {
  GameState state = _stateChanger.CurrentState();
  if (state != GameState::GameLoop && state != GameState::Setup) return;
  _playerInput.Disable();
  ShowMenu<ExitWindow>();
}

void UIManager::RestartLevel() {
  _stateChanger.SetState(GameState::GameSave);
  if (SoundManager* sound = SoundManager::Instance()) sound->StopMusic();
  // The report is sent before the restart is requested, so it carries the level and attempt
  // numbers as they stand before that call.
  analytics::QelvAnalyticsGame::LevelFail(_levels.CurrentUserGameLevel(), _levels.CurrentUserLevelCount(),
                                          _levels.CurrentUserGameLevelAttempt(),
                                          analytics::QelvAnalyticsGame::EventType::Fail);
  _levels.RestartCurrentLevel();
}

void UIManager::NextLevel() {
  _stateChanger.SetState(GameState::GameSave);
  if (SoundManager* sound = SoundManager::Instance()) sound->StopMusic();
  _levels.LoadingLevel();
}

void UIManager::OnClickReturnLobby() {
  // Listeners run before this method sets GameSave, so they can still act on the state the player
  // is leaving.
  OnClickReturnLobbyEvent.Raise();
  _stateChanger.SetState(GameState::GameSave);
}

void UIManager::OpenSettings() {
  _playerInput.Disable();
  ShowMenu<SettingsWindow>();
}

void UIManager::OpenShop() {
  _playerInput.Disable();
  ShowMenu<ShopWindow>();
}

// Uses find, so a missing key is reported and not added, whereas the operator[] in ChangeSetting
// adds it.
bool UIManager::GetSettingsValue(const std::string& key) const {
  const SettingsMap& values = _setting.Values();
  auto it = values.find(key);
  if (it == values.end()) {
    engine::Log::Error("UIManager: no setting \"" + key + "\"; it reads as on");
    return true;
  }
  return it->second;
}

void UIManager::ChangeSetting(const std::string& key, bool value) {
  _setting.Values()[key] = value;
  if (key == GameSettingsSlingshot::kOnSounds) {
    if (SoundManager* sound = SoundManager::Instance()) sound->SetIsSounds(value);
  } else if (key == GameSettingsSlingshot::kOnVibration) {
    HapticManager* haptic = HapticManager::Instance();
    if (haptic && value) haptic->PlayLightHaptic();
    if (haptic) haptic->SetIsVibration(value);
  } else if (key == GameSettingsSlingshot::kOnMusic) {
    if (SoundManager* sound = SoundManager::Instance()) sound->SetIsMusic(value);
  }
  // Saving comes last and covers every key: one that matches no branch above is still stored and
  // saved, with no live effect.
  _setting.SaveSettings();
}

// Both handlers capture this, so they must be cut before the manager goes. The destructor calls
// this as well.
void UIManager::Destroy() {
  stateConnection_.Disconnect();
  backConnection_.Disconnect();
}

}  // namespace game
