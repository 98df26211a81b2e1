/*
 * Shows and hides a group of menu objects together and announces each change. The lobby's start
 * event, the package's level event and the debug routine all go through SetMenu, so objects and
 * listeners get the same value.
 */
#include "network/screens/GameuUIController.h"

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/ui/AnimatedPanel.h"
#include "game/screens/LobbyWindow.h"
#include "network/screens/PackageInstanceKeeper.h"

namespace network {

namespace {
struct MenuRun {
  engine::Event<bool> onMenuEnabled;
};
// Takes a Ref because the controller may be destroyed during the wait; it is looked up again
// afterwards.
engine::Routine DebugLevelChange(engine::Ref<GameuUIController> self) {
  co_await engine::WaitSeconds(GameuUIController::kDebugLevelSeconds);
  if (GameuUIController* controller = self.Get()) {
    if (engine::AnimatedPanel* loader = controller->solidLoader.Get()) loader->Hide();
    controller->SetMenu(true);
  }
}
}  // namespace

// The event lives in run state, so a listener can subscribe without a controller.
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
  // Raised after the loop, so listeners find the elements already switched. It is raised even when
  // the value has not changed.
  OnMenuEnabled().Raise(shown);
}

void GameuUIController::GoNextLevelDebug() {
  if (engine::AnimatedPanel* loader = solidLoader.Get()) loader->Show();
  SetMenu(false);
  StartRoutine(DebugLevelChange(engine::Ref<GameuUIController>(this)));
}

}  // namespace network
