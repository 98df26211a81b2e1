#include "app/AppPackage.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Stores.h"
#include "game/scenes/LevelSceneHooks.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/screens/AuthController.h"
#include "network/screens/PackageInstanceKeeper.h"
#include "network/screens/PackageRoot.h"
#include "network/screens/PopupManager.h"
#include "sdk/notifications/StandInLocalNotifications.h"
#include "sdk/signin/AccountChooserPanel.h"
#include "sdk/signin/StandInFacebookLogin.h"
#include "sdk/signin/StandInGoogleSignIn.h"

namespace app {

void AddPackageOptions(engine::CommandLine& cl) {
  cl.AddString("debug-popup", "TYPE", "show a test popup (rating, info or question) over the lobby, for screenshots");
  cl.AddString("debug-page", "PAGE", "open a sign-in page (sign-in or sign-up) over the lobby, for screenshots");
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
  // The sign-in stand-ins sign their tokens with the key the deployment shares with the server.
  const std::string key = network::QuosaGamesConstants::SIGN_IN_TOKEN_KEY();
  sdk::GoogleSignIn::SetCurrent(std::make_shared<sdk::StandInGoogleSignIn>(key));
  sdk::FacebookLogin::SetCurrent(std::make_shared<sdk::StandInFacebookLogin>(key));
}

bool ShowDebugPage(const std::string& page) {
  engine::GameObject* root = network::PackageInstanceKeeper::instance();
  if (!root || !root->activeInHierarchy()) return false;
  auto* auth = root->GetComponentInChildren<network::AuthController>(true);
  if (!auth || !auth->isActiveAndEnabled() || !auth->startupDone()) return false;
  auth->ShowPage(page == "sign-up" ? auth->signUpPage.Get() : auth->accountLoginPage.Get());
  return true;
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

bool InstallPackage(engine::Engine& engine, const engine::CommandLine& cl, std::string& error) {
  network::PackageRoot::RegisterTemplate();
  // A person picks the account of a Google or Facebook sign-in; headless runs have nobody to
  // ask, so their sign-ins end as cancelled.
  if (!engine.headless() && !cl.Flag("autoplay")) sdk::AccountChooserPanel::Install();
  engine.Service<game::LevelSceneHooks>().Add([](const game::BuiltLevelScene& level) {
    if (!level.root) return;
    network::PackageRoot::PlaceWithKeeper(&level.root->transform());
    engine::Log::Info("Package: keeper placed in " + level.sceneName);
  });
  if (cl.Given("debug-page")) {
    const std::string page = cl.String("debug-page");
    if (page != "sign-in" && page != "sign-up") {
      error = "--debug-page takes sign-in or sign-up";
      return false;
    }
    auto opened = std::make_shared<bool>(false);
    engine.AddSystem(engine::SystemPhase::FrameStart, [opened, page] {
      if (!*opened) *opened = ShowDebugPage(page);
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
