// The bonus for connecting the account on the network's other games: sets up the menu's bonus
// panel and the pop-in for a signed-in player with at most three games connected, announces a
// newly connected game's bonus, shows the pop-in with the menu (once a day, or every time while
// the stored AppLovin eCPM is low), and refreshes the connected games when the player comes
// back from a store page a tile opened, at most once a minute. A refresh that answers after the
// saved account changed is dropped. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "network/client/UserHTTPService.h"
#include "wire/UtcDateTime.h"

namespace engine {
class AnimatedPanel;
class GameObject;
class HttpClient;
}  // namespace engine

namespace network {

class MoreGamesBonusUIController;
class PopupManager;

class MoreGamesBonusController : public engine::Component {
 public:
  static constexpr const char* kBonusTitle = "+1000 Game Points Bonus!";
  static constexpr int kMaxConnectedForBonus = 3;
  static constexpr const char* kLowECPM = "1.5";

  // Scene data.
  engine::Ref<MoreGamesBonusUIController> moreGamesBonusDisplayMenu;
  engine::Ref<MoreGamesBonusUIController> moreGamesBonusDisplayPopIn;
  engine::Ref<engine::AnimatedPanel> popinAnimationManager;
  engine::Ref<engine::GameObject> moreGamesBonusDisplayMenuPanel;
  engine::Ref<engine::GameObject> MoreGamesMenuItem;
  engine::Ref<PopupManager> popupManager;
  std::optional<wire::UtcDateTime> GameStatusRefreshTimestamp;
  bool wasGamePaused = false;
  bool shouldShowPopIn = false;
  // The connected-games request: the web client unless a test gives another.
  std::function<void(UserHTTPService::RefreshHandler)> refreshConnectedGames;

  // Set when a tile sent the player to a store page; one per run.
  static bool& hasUserOpenedAnotherGame();
  // Raised after each successful refresh; one per run, listeners kept.
  static engine::Event<>& OnGamesRefreshedSuccessfully();

  MoreGamesBonusController();
  ~MoreGamesBonusController() override;

  void UseHttpClient(engine::HttpClient& client);

  // The account events: a silent sign-in or a new account, and a sign-out.
  void Initialize();
  void UnInit();
  void CheckShowPopInMenu(bool enabledMenu);
  void ShowPopInMenu();
  void CloseBonusPopIn();
  void CloseBonusPopInAndDontShowAgain();

  bool RefreshInFlight() const { return refreshing_; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnFocus(bool focused) override;

 private:
  void RequestConnectedGames();

  std::unique_ptr<UserHTTPService> userService_;
  engine::ConnectionList connections_;
  bool refreshing_ = false;
  // Moves on at sign-out, so a refresh sent before it is forgotten.
  std::uint64_t signInGeneration_ = 0;
  // Set when a set-up found no list to show, so the list's arrival sets up again.
  bool setUpWithoutGames_ = false;
};

}  // namespace network
