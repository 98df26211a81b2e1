// One bonus panel (the menu's, or the pop-in's): every game of the run's list as a tile, the
// connected ones and this game marked and moved to the top, and how many bonuses remain. The
// tiles are made once and kept; later fillings only move their marks. Main thread only.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "network/screens/MoreGamesUIController.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace network {

class GameItemController;

class MoreGamesBonusUIController : public engine::Component {
 public:
  using ConnectedGames = std::optional<std::vector<std::string>>;

  static constexpr int kBonusGames = 4;

  // Scene data.
  engine::Ref<engine::GameObject> buttonsPanel;
  engine::Ref<engine::GameObject> couldNotLoadPanel;
  engine::Ref<engine::GameObject> gamesPanel;
  engine::Ref<engine::GameObject> gameListRoot;
  MoreGamesUIController::TileFactory gameItemTemplate;
  engine::Ref<engine::Text> remainingGamesToClaimText;
  std::vector<engine::Ref<GameItemController>> gameItems;
  std::vector<engine::Ref<engine::GameObject>> allGames;

  // False when there is no list to show (the could-not-load panel is shown instead).
  bool SetupMenu(bool isPopIn, const ConnectedGames& connectedGames);
  void RefreshConnectedGames(const ConnectedGames& connectedGames);
  static std::string GetClaimBonusText(int connectedGames);

 private:
  void Mark(const ConnectedGames& connectedGames);
};

}  // namespace network
