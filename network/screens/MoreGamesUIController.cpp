/*
 * Chooses between the stored games list and a fresh fetch, then shows the result. OnStart does its
 * work once and ends in ShowList, by way of the cache, the server's reply or an empty optional.
 * ShowList publishes the list as the run's AvailableGames, builds the tiles, picks the featured
 * game and, for the run's first list, raises OnAvailableGamesArrived, on which the bonus
 * controller can set up its panels again. A missing or empty list shows the could-not-load object
 * and leaves AvailableGames as it was.
 */
#include "network/screens/MoreGamesUIController.h"

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/TimeUtils.h"
#include "network/screens/GameItemController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/ImageDownloader.h"
#include "wire/JsonValue.h"

namespace network {

namespace {
struct MoreGamesRun {
  std::vector<wire::GameItem> availableGames;
  engine::Event<> arrived;
};
MoreGamesRun& Run() { return engine::RunState<MoreGamesRun>(); }
}  // namespace

const std::vector<wire::GameItem>& MoreGamesUIController::AvailableGames() { return Run().availableGames; }
engine::Event<>& MoreGamesUIController::OnAvailableGamesArrived() { return Run().arrived; }

MoreGamesUIController::MoreGamesUIController() : generalHTTPService_(std::make_unique<GeneralHTTPService>()) {
  // Goes through the member at call time, so a client given through UseHttpClient before OnStart
  // serves the fetch.
  fetchAllGames = [this](GeneralHTTPService::GamesHandler done) { generalHTTPService_->FetchAllGames(std::move(done)); };
}

MoreGamesUIController::~MoreGamesUIController() = default;

void MoreGamesUIController::UseHttpClient(engine::HttpClient& client) {
  generalHTTPService_ = std::make_unique<GeneralHTTPService>(client);
}

bool MoreGamesUIController::IsThisGame(const wire::GameItem& game) {
  return wire::EqualsIgnoreAsciiCase(game.GameId.value_or(""), QuosaGamesConstants::GAME_ID);
}

// Example: for this game (featured), B, C (featured), the first featured entry is this game, so
// the answer is B, the first other game, and not C.
std::optional<wire::GameItem> MoreGamesUIController::ChooseFeatured(const std::vector<wire::GameItem>& games) {
  const wire::GameItem* featured = nullptr;
  for (const auto& game : games)
    if (game.isFeatured) {
      featured = &game;
      break;
    }
  if (!featured) return std::nullopt;
  if (!IsThisGame(*featured)) return *featured;
  for (const auto& game : games)
    if (!IsThisGame(game)) return game;
  return std::nullopt;
}

void MoreGamesUIController::OnStart() {
  if (built_) return;
  built_ = true;
  const auto fetched = EncryptedSave::secureFetch<std::optional<wire::UtcDateTime>>(EncryptedSaveKeys::RefreshGamesTimestamp);
  // No stored time counts as stale. The 64-bit factor keeps the product of hours and 60 out of int
  // range limits.
  const bool stale = !fetched || TimeUtils::isMinutesAgo(*fetched, std::int64_t{QuosaGamesConstants::ALL_GAMES_REFRESH_HOURS} * 60);
  if (!stale) {
    ShowList(EncryptedSave::secureFetch<std::optional<std::vector<wire::GameItem>>>(EncryptedSaveKeys::AllGamesCache));
    return;
  }
  if (!fetchAllGames) {
    ShowList(std::nullopt);
    return;
  }
  engine::Ref<MoreGamesUIController> self(this);
  fetchAllGames([self](const std::optional<std::vector<wire::GameItem>>& games) {
    MoreGamesUIController* controller = self.Get();
    if (games) {
      // Saved even when the controller is gone by now, so the fetched list still serves a later
      // start. The time is written after the list it stands for.
      EncryptedSave::secureSave(EncryptedSaveKeys::AllGamesCache, *games);
      EncryptedSave::secureSave(EncryptedSaveKeys::RefreshGamesTimestamp, TimeUtils::GetCurrentTime());
    }
    if (controller) controller->ShowList(games);
  });
}

void MoreGamesUIController::ShowList(const std::optional<std::vector<wire::GameItem>>& games) {
  if (!games || games->empty()) {
    if (engine::GameObject* go = gameListObject.Get()) go->SetActive(false);
    if (engine::GameObject* go = couldNotLoadObject.Get()) go->SetActive(true);
    return;
  }
  if (engine::GameObject* go = couldNotLoadObject.Get()) go->SetActive(false);
  if (engine::GameObject* go = gameListObject.Get()) go->SetActive(true);
  // Read before the assignment below, after which the run's list is no longer empty.
  const bool first = Run().availableGames.empty();
  Run().availableGames = *games;
  engine::GameObject* root = gameListRoot.Get();
  if (root && gameItemTemplate)
    for (const auto& game : *games) {
      // This game stays in AvailableGames, where the bonus panels mark it, but gets no row here.
      if (IsThisGame(game)) continue;
      GameItemController* tile = gameItemTemplate(root->transform());
      if (!tile) continue;
      tile->SetForItem(game);
      tiles_.emplace_back(tile);
    }
  featuredItem = ChooseFeatured(*games);
  if (featuredItem && featuredGameTitle) featuredGameTitle->text = featuredItem->GameName.value_or("");
  if (featuredItem)
    GameItemController::ShowIcon(ImageDownloader::IconAddress(featuredItem->GameId.value_or("")), featuredGameIcon,
                                 featuredGameEntry);
  // Comes last, so listeners find AvailableGames filled. A later list in the same run replaces the
  // old one without raising the event.
  if (first) OnAvailableGamesArrived().Raise();
}

void MoreGamesUIController::SendToFeaturedGameStore() {
  if (!featuredItem) return;
  // Climbs to the top of the hierarchy and searches down from there, since the switches need not
  // sit under this component's own object.
  engine::GameObject* top = gameObject();
  while (top->transform().parent()) top = &top->transform().parent()->gameObject();
  GameItemController::OpenGameStore(*featuredItem, top->GetComponentInChildren<HapticAndSoundController>());
}

}  // namespace network
