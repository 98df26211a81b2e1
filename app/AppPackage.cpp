#include "app/AppPackage.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Stores.h"
#include "game/scenes/LevelSceneHooks.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageRoot.h"
#include "network/screens/PopupManager.h"
#include "network/screens/ShareController.h"
#include "engine/ui/AnimatedPanel.h"
#include "sdk/notifications/StandInLocalNotifications.h"

namespace app {

void AddPackageOptions(engine::CommandLine& cl) {
  cl.AddString("debug-popup", "TYPE", "show a test popup (rating, info or question) over the lobby, for screenshots");
  cl.AddString("debug-menu", "PAGE", "open the network's profile page, its share panel or the share sheet (profile, "
                                     "share or sheet) over the lobby, for screenshots");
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

bool ShowDebugMenu(const std::string& page) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  auto* share = root->GetComponentInChildren<network::ShareController>(true);
  if (!share) return false;
  for (auto* panel : root->GetComponentsInChildren<engine::AnimatedPanel>(true))
    if (panel->gameObject()->name == "MainMenu") panel->ShowImmediate();
  // The share panel checks the account as its invite button does (a popup says what is missing).
  if (page == "share" || page == "sheet") share->ShowSharePopup();
  if (page == "sheet") share->Share();
  return true;
}

bool InstallPackage(engine::Engine& engine, const engine::CommandLine& cl, std::string& error) {
  network::PackageRoot::RegisterTemplate();
  engine.Service<game::LevelSceneHooks>().Add([](const game::BuiltLevelScene& level) {
    if (!level.root) return;
    network::PackageRoot::PlaceWithKeeper(&level.root->transform());
    engine::Log::Info("Package: keeper placed in " + level.sceneName);
  });
  if (cl.Given("debug-menu")) {
    const std::string page = cl.String("debug-menu");
    if (page != "profile" && page != "share" && page != "sheet") {
      error = "--debug-menu takes profile, share or sheet";
      return false;
    }
    auto shown = std::make_shared<bool>(false);
    engine.AddSystem(engine::SystemPhase::FrameStart, [shown, page] {
      if (!*shown) *shown = ShowDebugMenu(page);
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
