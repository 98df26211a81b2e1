#include "app/AppPackage.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Stores.h"
#include "game/scenes/LevelSceneHooks.h"
#include "network/ads/AAdsController.h"
#include "network/client/GameSettings.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageRoot.h"
#include "network/screens/PopupManager.h"
#include "sdk/notifications/StandInLocalNotifications.h"

namespace app {

void AddPackageOptions(engine::CommandLine& cl) {
  cl.AddString("debug-popup", "TYPE", "show a test popup (rating, info or question) over the lobby, for screenshots");
  cl.AddFlag("debug-webad", "open the web-ad panel over the lobby once the server settings are in, for screenshots");
}

std::optional<network::PopupType> DebugPopupType(const std::string& name) {
  if (name == "rating") return network::PopupType::Rating;
  if (name == "info") return network::PopupType::Info;
  if (name == "question") return network::PopupType::Question;
  return std::nullopt;
}

void InstallDeviceServices() {
  const auto& dir = engine::Stores::DataDir();
  if (dir.empty()) return;
  sdk::LocalNotifications::SetCurrent(
      std::make_shared<sdk::StandInLocalNotifications>(dir / sdk::LocalNotifications::kFileName));
}

bool ShowDebugPopup(network::PopupType type) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  auto* popup = root->GetComponentInChildren<network::PopupManager>(true);
  if (!popup || !popup->isActiveAndEnabled()) return false;
  switch (type) {
    case network::PopupType::Rating:
      popup->ShowPopup(type, "Enjoying Vorlakin?", "", {}, {}, {}, {}, {}, network::IconStyle::HAPPY);
      break;
    case network::PopupType::Info:
      popup->ShowPopup(type, "Test popup", "An information popup of the earning network, shown for a screenshot.",
                       {}, {}, {}, {}, {}, network::IconStyle::CONFUSED);
      break;
    case network::PopupType::Question:
      popup->ShowPopup(type, "Test question", "A question popup of the earning network: OK or NO?", {}, {}, {}, {},
                       {}, network::IconStyle::SAD);
      break;
  }
  return true;
}

bool ShowDebugWebAd() {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy() || !network::GameSettings::HasInstance()) return false;
  auto* ads = network::AAdsController::Find();
  return ads && ads->ShowPanel();
}

bool InstallPackage(engine::Engine& engine, const engine::CommandLine& cl, std::string& error) {
  network::PackageRoot::RegisterTemplate();
  engine.Service<game::LevelSceneHooks>().Add([](const game::BuiltLevelScene& level) {
    if (!level.root) return;
    network::PackageRoot::PlaceWithKeeper(&level.root->transform());
    engine::Log::Info("Package: keeper placed in " + level.sceneName);
  });
  if (cl.Given("debug-webad")) {
    auto opened = std::make_shared<bool>(false);
    engine.AddSystem(engine::SystemPhase::FrameStart, [opened] {
      if (!*opened) *opened = ShowDebugWebAd();
    });
  }
  if (!cl.Given("debug-popup")) return true;
  auto type = DebugPopupType(cl.String("debug-popup"));
  if (!type) {
    error = "--debug-popup takes rating, info or question";
    return false;
  }
  auto shown = std::make_shared<bool>(false);
  engine.AddSystem(engine::SystemPhase::FrameStart, [shown, popupType = *type] {
    if (!*shown) *shown = ShowDebugPopup(popupType);
  });
  return true;
}

}  // namespace app
