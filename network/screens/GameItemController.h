// One game's tile: its name, its icon (downloaded through the run's ImageDownloader), an
// optional check mark, and a button that opens the game's store page and remembers that the
// player went to another game. Main thread only.
#pragma once
#include <optional>
#include <string>

#include "engine/Component.h"
#include "wire/MoreGamesRecords.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace network {

class HapticAndSoundController;

class GameItemController : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Text> title;
  std::optional<wire::GameItem> itemData;
  engine::Ref<engine::Image> image;
  engine::Ref<HapticAndSoundController> effectsController;
  engine::Ref<engine::GameObject> checkIcon;

  // Nothing deactivates the tile.
  void SetForItem(const std::optional<wire::GameItem>& item);
  void SendToStore();
  void SetCheckIcon();
  void UnsetCheckIcon();
  bool IsChecked() const;

  // The store page's web address for a store identifier (the fallback where no store opens).
  static std::string StoreWebAddress(const std::string& storeId);
  // Opens a game's store page, with the click feedback when one is given.
  static void OpenGameStore(const wire::GameItem& item, HapticAndSoundController* feedback);
  // Shows an icon address's image in an image element once it arrives; nothing on failure.
  static void ShowIcon(const std::string& textureUrl, engine::Ref<engine::Image> target,
                       engine::Ref<engine::GameObject> showWhenLoaded = {});
};

}  // namespace network
