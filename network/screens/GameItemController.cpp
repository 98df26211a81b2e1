/*
 * Fills a tile from a game record, fetches its icon, opens the game's store page, and keeps a
 * check mark whose only state is whether its object is active. SetForItem stores the record that
 * SendToStore later reads, so a tile opens nothing until it has been given an item. The icon and
 * store steps are static helpers that need no tile. ShowIcon passes the downloader a callback that
 * may run long after the tile asked.
 */
#include "network/screens/GameItemController.h"

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiSprites.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "network/client/BaseHTTPService.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/ImageDownloader.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/OpenStore.h"

namespace network {

std::string GameItemController::StoreWebAddress(const std::string& storeId) {
  return std::string(engine::Platform::kStorePageBase) + BaseHTTPService::EscapeQueryValue(storeId);
}

void GameItemController::OpenGameStore(const wire::GameItem& item, HapticAndSoundController* feedback) {
  if (feedback) feedback->PerformSoundAndHaptic();
  const std::string storeId = item.StoreId.value_or("");
  OpenStore::OpenPlatformSpecificStore(storeId, std::string(QuosaGamesConstants::APPLE_APP_ID), StoreWebAddress(storeId));
}

void GameItemController::ShowIcon(const std::string& textureUrl, engine::Ref<engine::Image> target,
                                  engine::Ref<engine::GameObject> showWhenLoaded) {
  ImageDownloader* downloader = ImageDownloader::instance();
  if (!downloader) return;
  // The callback holds Refs, not pointers, because the target may be destroyed before a download
  // answers; Get() then gives null and that step is skipped. For a cached icon the callback runs
  // before GetTexture returns.
  downloader->GetTexture(textureUrl, [textureUrl, target, showWhenLoaded](engine::render::TexturePtr texture) {
    if (!texture) return;
    const std::string name = ImageDownloader::SpriteName(textureUrl);
    // Sprites are shared by name, so a second tile with the same address reuses the registered
    // one.
    if (!engine::render::UiSprites::Exists(name))
      engine::render::UiSprites::Register(name, engine::render::Sprite::FromTexture(texture));
    if (engine::Image* shown = target.Get()) {
      shown->SetSprite(name);
      shown->color = engine::Color{1, 1, 1, 1};
    }
    if (engine::GameObject* go = showWhenLoaded.Get()) go->SetActive(true);
  });
}

void GameItemController::SetForItem(const std::optional<wire::GameItem>& item) {
  if (!item) {
    gameObject()->SetActive(false);
    return;
  }
  itemData = item;
  if (engine::Text* shown = title.Get()) shown->text = item->GameName.value_or("");
  // With no controller placed in the scene, climb to the root of the hierarchy and search down
  // from there. The result is kept, so a later item doesn't repeat the search.
  if (!effectsController) {
    engine::GameObject* top = gameObject();
    while (top->transform().parent()) top = &top->transform().parent()->gameObject();
    effectsController = top->GetComponentInChildren<HapticAndSoundController>();
  }
  ShowIcon(ImageDownloader::IconAddress(item->GameId.value_or("")), image);
}

void GameItemController::SendToStore() {
  if (!itemData) return;
  // Set before the store opens, so the mark is in place by the time the player leaves the game.
  MoreGamesBonusController::hasUserOpenedAnotherGame() = true;
  OpenGameStore(*itemData, effectsController.Get());
}

void GameItemController::SetCheckIcon() {
  if (engine::GameObject* go = checkIcon.Get()) go->SetActive(true);
}

void GameItemController::UnsetCheckIcon() {
  if (engine::GameObject* go = checkIcon.Get()) go->SetActive(false);
}

// A tile with no check icon placed reads as unchecked, even after SetCheckIcon.
bool GameItemController::IsChecked() const {
  engine::GameObject* go = checkIcon.Get();
  return go && go->activeSelf();
}

}  // namespace network
