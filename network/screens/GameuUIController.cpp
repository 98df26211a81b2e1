#include "network/screens/GameuUIController.h"

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "game/screens/LobbyWindow.h"
#include "network/screens/PackageInstanceKeeper.h"

namespace network {

namespace {
struct MenuRun {
  engine::Event<bool> onMenuEnabled;
};
}  // namespace

engine::Event<bool>& GameuUIController::OnMenuEnabled() { return engine::RunState<MenuRun>().onMenuEnabled; }

void GameuUIController::OnCreate() {
  engine::Ref<GameuUIController> self(this);
  game::LobbyWindow::OnStartGame().Add([self] {
    if (GameuUIController* controller = self.Get()) controller->SetMenu(false);
  });
  PackageInstanceKeeper::OnLevelCompletedOrFailed().Add([self] {
    if (GameuUIController* controller = self.Get()) controller->SetMenu(true);
  });
}

void GameuUIController::SetMenu(bool shown) {
  for (const auto& element : smallMenuElements)
    if (engine::GameObject* go = element.Get()) go->SetActive(shown);
  OnMenuEnabled().Raise(shown);
}

}  // namespace network
