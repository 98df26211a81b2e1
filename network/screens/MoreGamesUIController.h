// The network's other games: on its first frame the list comes from the store when it was
// fetched less than ALL_GAMES_REFRESH_HOURS ago, else from the server (a list it answers, an
// empty one included, is stored with the time; a failure stores nothing). A tile per game but
// this one, in list order, and a featured game with its icon. The list shown is the run's
// AvailableGames, which the bonus panels list. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "network/client/GeneralHTTPService.h"
#include "wire/MoreGamesRecords.h"

namespace engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace network {

class GameItemController;

class MoreGamesUIController : public engine::Component {
 public:
  // Makes a tile under a parent.
  using TileFactory = std::function<GameItemController*(engine::Transform& parent)>;

  // Scene data.
  engine::Ref<engine::GameObject> gameListObject;
  engine::Ref<engine::GameObject> gameListRoot;
  engine::Ref<engine::GameObject> couldNotLoadObject;
  engine::Ref<engine::GameObject> featuredGameEntry;
  engine::Ref<engine::Image> featuredGameIcon;
  engine::Ref<engine::Text> featuredGameTitle;  // optional: the featured game's name
  TileFactory gameItemTemplate;
  std::optional<wire::GameItem> featuredItem;
  // Where the list comes from: the web client unless a test gives another.
  std::function<void(GeneralHTTPService::GamesHandler)> fetchAllGames;

  // The run's last list shown (this game included); empty before any.
  static const std::vector<wire::GameItem>& AvailableGames();
  // Raised when AvailableGames first holds games in the run.
  static engine::Event<>& OnAvailableGamesArrived();

  MoreGamesUIController();
  ~MoreGamesUIController() override;

  void UseHttpClient(engine::HttpClient& client);
  void OnStart() override;
  void SendToFeaturedGameStore();

  // The tiles made, in list order.
  const std::vector<engine::Ref<GameItemController>>& Tiles() const { return tiles_; }

  static bool IsThisGame(const wire::GameItem& game);
  // The first featured game; when that is this game, the first other game; else none.
  static std::optional<wire::GameItem> ChooseFeatured(const std::vector<wire::GameItem>& games);

 private:
  void ShowList(const std::optional<std::vector<wire::GameItem>>& games);

  std::unique_ptr<GeneralHTTPService> generalHTTPService_;
  std::vector<engine::Ref<GameItemController>> tiles_;
  bool built_ = false;
};

}  // namespace network
