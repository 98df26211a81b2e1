// A level's screens without the rest of the level: the real canvas, window manager, skin
// controller, settings and input, over a recording state machine, wallet, slingshot, level
// loader and coin asset.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/SkinTestSupport.h"
#include "analytics/QelvAnalytics.h"
#include "analytics/QelvAnalyticsApplication.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/InputSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiTree.h"
#include "game/input/JoystickVirtual.h"
#include "game/input/PlayerInput.h"
#include "engine/ui/Canvas.h"
#include "game/screens/FailWindow.h"
#include "game/screens/LevelCanvas.h"
#include "game/screens/ScreenPorts.h"
#include "game/screens/UIManager.h"
#include "game/services/Singleton.h"
#include "game/settings/GameSettingsSlingshot.h"
#include "game/skins/SkinController.h"

namespace vktest {

// Set stores the amount before raising, so a listener that calls Coins() already reads the new
// value. It raises even when the amount is unchanged.
struct FakeWallet : game::IScreenWallet {
  int coins = 0;
  engine::Event<int> changed;
  int Coins() const override { return coins; }
  engine::Event<int>& OnCoinsChanged() override { return changed; }
  void Set(int c) {
    coins = c;
    changed.Raise(c);
  }
};

// Writing ammo tells no one; a test that wants listeners to react must raise ammoChanged itself.
struct FakeSlingshot : game::IScreenSlingshot {
  int ammo = 5;
  engine::Event<int> ammoChanged;
  engine::Event<int>& OnUpdateAmmoEvent() override { return ammoChanged; }
  int Ammo() const override { return ammo; }
};

// Restarting and loading are merely counted and leave the level as it is. Completing moves level
// and count up together and resets the attempt: level 1, count 1, attempt 3 becomes 2, 2, 1.
struct FakeLevels : game::ILevelProgression {
  int level = 1, count = 1, attempt = 1;
  int restarts = 0, loads = 0;
  int CurrentUserGameLevel() const override { return level; }
  int CurrentUserLevelCount() const override { return count; }
  int CurrentUserGameLevelAttempt() const override { return attempt; }
  void RestartCurrentLevel() override { ++restarts; }
  void LoadingLevel() override { ++loads; }
  void CompleteCurrentUserGameLevel() override {
    ++level;
    ++count;
    attempt = 1;
  }
};

// Coins added go to the running reward and, when a wallet is linked, through its Set, so its
// listeners hear of them. With 10 in the wallet and no reward yet, AddCoin(5) leaves 15 and a
// reward of 5.
struct FakeCoinAsset : game::IConsolationCoins {
  FakeWallet* wallet = nullptr;
  int reward = 0;
  void AddCoin(int coins) override {
    reward += coins;
    if (wallet) wallet->Set(wallet->coins + coins);
  }
  int LevelCoinsReward() const override { return reward; }
};

class WindowTest : public ::testing::Test {
 protected:
  // The manager was built with a reference to the skin controller, so it goes first. Both go
  // before the engine shuts down, while the fakes they were given still exist.
  ~WindowTest() override {
    ui.reset();
    skins.reset();
    engine.Shutdown();
  }
  // Builds the screens; call after arranging the save file.
  void Build() {
    // Analytics and its listener come before the screens, so events logged while these are being
    // built are kept too.
    analytics::QelvAnalyticsApplication::InstantiateSingleton(true);
    analytics::QelvAnalytics::AddOnLogEvent([this](analytics::QelvGameEvent e) { events.push_back(e); });
    settings.LoadSettings();
    canvas = game::BuildLevelCanvas(game::LevelCanvasArt::Default());
    // The level is read through the lambda at each call, so a test can change levels.level after
    // Build.
    skins = std::make_unique<game::SkinController>(states, progress, [this] { return levels.level; });
    ui = std::make_unique<game::UIManager>(states, *canvas.canvas, wallet, input, settings, progress, gun, *skins,
                                           levels);
    // The fail window's coin asset pays into the same wallet the manager was given, so a
    // consolation reward reaches the listeners on that wallet.
    coinAsset.wallet = &wallet;
    canvas.fail->_coinsAsset = &coinAsset;
    canvas.joystick->Setup(&input);
    input.Enable();
  }
  void Set(game::GameState s) { states.SetState(s); }
  // A null window counts as not shown.
  static bool Shown(const game::UIWindow* w) { return w && w->gameObject()->activeSelf(); }
  void Frames(int n) { engine.StepFrames(n); }

  // Declared first so that it is constructed before the other members and destroyed after them.
  engine::TestEngine engine;
  FakeStateMachine states;
  engine::Event<float> progress;
  FakeWallet wallet;
  FakeSlingshot gun;
  FakeLevels levels;
  FakeCoinAsset coinAsset;
  game::PlayerInput input;
  game::GameSettingsSlingshot settings;
  game::LevelCanvas canvas;
  std::unique_ptr<game::SkinController> skins;
  std::unique_ptr<game::UIManager> ui;
  std::vector<analytics::QelvGameEvent> events;
};

}  // namespace vktest
