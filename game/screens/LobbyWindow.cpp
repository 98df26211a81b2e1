/*
 * Keeps the lobby's start and shop buttons, level caption, coin text and upgrade buttons tied to
 * one UIManager. Setup stores the manager and makes the connections; clicks and upgrade requests
 * are then handed to it. Unsubscribe undoes this, and Teardown goes through it.
 */
#include "game/screens/LobbyWindow.h"

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "game/screens/UIManager.h"

namespace game {

namespace {
// The run's start event: a listener of an earlier run never hears a later one.
struct StartGameRun {
  engine::Event<> event;
};
}  // namespace

engine::Event<>& LobbyWindow::OnStartGame() { return engine::RunState<StartGameRun>().event; }

void LobbyWindow::Setup(UIManager& uiManager) {
  _uiManager = &uiManager;
  buttons_.Add(_buttonStartGame, [this] { ClickButtonStart(); });
  buttons_.Add(_buttonOpenShop, [this] { ClickButtonShop(); });
  SetText(_levelText, Format("LvL {0}", uiManager.Levels().CurrentUserGameLevel()));
  connections_.Add(OnShowing.Connect([this] { OnShow(); }));
  connections_.Add(uiManager.CoinsChanger().OnCoinsChanged().Connect([this](int v) { UpdateCoinsText(v); }));
  // The handler above runs only when the event is raised, so the starting amount is written here.
  UpdateCoinsText(uiManager.CoinsChanger().Coins());
  for (const auto& ref : _buttonsUpgrade) {
    auto* button = dynamic_cast<IUpgradeButton*>(ref.Get());
    // An empty reference or a component of another type casts to null and is skipped.
    if (!button) continue;
    button->Setup(uiManager);
    UIManager* ui = &uiManager;
    connections_.Add(button->OnClickUpgradeButton().Connect(
        [ui](const std::string& key, const UIManager::UpgradeCallback& callback) { ui->ButtonUpgrade(key, callback); }));
  }
}

void LobbyWindow::OnShow() {
  engine::Button* start = _buttonStartGame.Get();
  if (!start) return;
  // Every showing of the lobby (also on return from the shop) starts one pulse, never a second.
  engine::Tweens::Kill(start->gameObject());
  // A pulse killed mid-swing can leave the button partly enlarged, so the scale goes back to 1
  // first.
  start->transform().SetLocalScale({1, 1, 1});
  Pulse(*start->gameObject(), _endSize, _animationTime);
}

void LobbyWindow::UpdateCoinsText(int value) { SetText(_coins, Format("{0}", value)); }

void LobbyWindow::ClickButtonStart() {
  // Stops the pulse and blocks further taps before play starts, so a second tap cannot start it
  // again.
  KillTweens(_buttonStartGame);
  SetInteractable(_buttonStartGame, false);
  if (_uiManager) _uiManager->ButtonStart();
  OnStartGame().Raise();
}

void LobbyWindow::ClickButtonSettings() {
  PlayClip(_audioClip);
  if (_uiManager) _uiManager->OpenSettings();
}

void LobbyWindow::ClickButtonShop() {
  PlayClip(_audioClip);
  if (_uiManager) _uiManager->OpenShop();
}

void LobbyWindow::Unsubscribe() {
  KillTweens(_buttonStartGame);
  connections_.Clear();
  buttons_.RemoveAll();
  for (const auto& ref : _buttonsUpgrade)
    if (auto* button = dynamic_cast<IUpgradeButton*>(ref.Get())) button->Destroy();
  // Emptying the list keeps a second call from destroying the same upgrade buttons again.
  _buttonsUpgrade.clear();
}

}  // namespace game
