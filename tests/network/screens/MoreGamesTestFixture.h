// The more-games views built on a canvas of a headless engine with fresh stores, the list,
// the icons and the connected-games refresh answered by the test (an icon by the bytes the
// test put up for its address), and platform calls recorded.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/TextureData.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/TimeUtils.h"
#include "network/client/UserController.h"
#include "network/screens/GameItemController.h"
#include "network/screens/GameuUIController.h"
#include "network/screens/ImageDownloader.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/MoreGamesBonusUIController.h"
#include "network/screens/MoreGamesUIController.h"
#include "network/screens/MoreGamesView.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "tests/network/PackageTestFixture.h"

namespace testsupport {

inline wire::GameItem Game(const std::string& id, bool featured = false) {
  return wire::GameItem{"org.quosa." + id, id, "Game " + id, featured};
}

// The stand-in's list: this game and four others, the second featured.
inline std::vector<wire::GameItem> NetworkGames() {
  return {Game("vorlakin"), Game("skyforge", true), Game("tilecrush"), Game("pixelpets"), Game("roadrush")};
}

inline std::string IconBytes(int width, int height, std::uint8_t shade = 200) {
  engine::TextureData data;
  data.width = width;
  data.height = height;
  data.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, shade);
  return engine::EncodePng(data);
}

inline wire::User SignedInUser(std::vector<std::string> connected, const std::string& email = "bonus@vorlakin.test") {
  wire::User user;
  user.Email = email;
  user.GamePoints = 500;
  user.ConnectedGameIDs = std::move(connected);
  return user;
}

class MoreGamesTest : public PackageTest {
 protected:
  MoreGamesTest() { Build(); }

  // Builds the views in the current run; the list loads on the next frame.
  void Build() {
    canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    engine::GameObject* holder = engine::GameObject::Create("Downloader");
    downloader = holder->AddComponent<network::ImageDownloader>();
    downloader->download = [this](const std::string& url, std::function<void(std::optional<std::string>)> done) {
      downloads.push_back(url);
      auto it = icons.find(url);
      done(it == icons.end() ? std::nullopt : std::optional<std::string>(it->second));
    };
    popupView = network::BuildPopupView(canvas->transform());
    view = network::BuildMoreGamesView(canvas->transform(), popupView.manager);
    view.list->fetchAllGames = [this](network::GeneralHTTPService::GamesHandler done) {
      ++fetches;
      done(served);
    };
    view.bonus->refreshConnectedGames = [this](network::UserHTTPService::RefreshHandler done) {
      ++refreshes;
      pendingRefresh = std::move(done);
    };
    menuItem = engine::Ui::CreateElement("MoreGamesMenuItem", &canvas->transform());
    view.bonus->MoreGamesMenuItem = menuItem;
  }
  // A new run on the same stores, the views built again.
  void Restart() {
    NewRun();
    downloads.clear();
    fetches = 0;
    refreshes = 0;
    Build();
  }
  void SignIn(std::vector<std::string> connected) {
    network::AccountManager::SetAccount(SignedInUser(std::move(connected)), "email", std::nullopt);
  }
  void Frames(int n = 2) { Engine().StepFrames(n); }
  void Minutes(double m) {
    Engine().clock().Advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(m * 60)));
  }
  // Serves the icons of every game of a list.
  void ServeIcons(const std::vector<wire::GameItem>& games) {
    for (const auto& g : games) icons[network::ImageDownloader::IconAddress(*g.GameId)] = IconBytes(64, 64);
  }
  std::vector<std::string> TileIds(const std::vector<engine::Ref<network::GameItemController>>& tiles) const {
    std::vector<std::string> ids;
    for (const auto& t : tiles)
      if (t && t->itemData) ids.push_back(*t->itemData->GameId);
    return ids;
  }
  // The bonus panel's tiles in their order on screen, each with its mark ("id+" marked).
  std::vector<std::string> ShownOrder(network::MoreGamesBonusUIController& panel) const {
    std::vector<std::string> out;
    for (auto* child : panel.gameListRoot->transform().children())
      if (auto* tile = child->gameObject().GetComponent<network::GameItemController>())
        out.push_back(*tile->itemData->GameId + (tile->IsChecked() ? "+" : ""));
    return out;
  }
  bool Active(const engine::Ref<engine::GameObject>& go) const { return go.Get() && go->activeSelf(); }

  engine::PlatformRecorder platform;
  engine::Canvas* canvas = nullptr;
  network::ImageDownloader* downloader = nullptr;
  network::PopupView popupView;
  network::MoreGamesView view;
  engine::Ref<engine::GameObject> menuItem;
  std::optional<std::vector<wire::GameItem>> served = NetworkGames();
  std::map<std::string, std::string> icons;
  std::vector<std::string> downloads;
  int fetches = 0;
  int refreshes = 0;
  network::UserHTTPService::RefreshHandler pendingRefresh;
};

}  // namespace testsupport
