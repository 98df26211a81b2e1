// The more-games page, the bonus panel and the bonus pop-in as real UI under the package's
// canvas, with their controllers wired: the list's controller and the bonus controller sit on
// an always-active holder, so the list loads (and the bonus sets up) at the package's start
// whether or not the page is open. The page starts hidden; Open() shows it. Sized for the
// portrait 1080 x 1920 reference.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class GameItemController;
class MoreGamesBonusController;
class MoreGamesBonusUIController;
class MoreGamesUIController;
class PopupManager;

struct MoreGamesView {
  engine::GameObject* holder = nullptr;
  engine::GameObject* page = nullptr;     // the more-games page
  engine::GameObject* popIn = nullptr;    // the bonus pop-in
  MoreGamesUIController* list = nullptr;
  MoreGamesBonusController* bonus = nullptr;
  MoreGamesBonusUIController* menuPanel = nullptr;   // the page's bonus panel
  MoreGamesBonusUIController* popInPanel = nullptr;

  // Shows or hides the run's more-games page (the main menu's entry calls Open).
  static void Open();
  static void Close();
  static bool IsOpen();
};

// popup is the package's popup (the bonus announcement); it may be null.
MoreGamesView BuildMoreGamesView(engine::Transform& canvas, PopupManager* popup);

// A list tile (a row with the icon, the name and a check mark) and a bonus tile (a small
// square with the icon, the name below and the check mark on its corner).
GameItemController* BuildGameRowTile(engine::Transform& parent);
GameItemController* BuildGameBonusTile(engine::Transform& parent);

}  // namespace network
