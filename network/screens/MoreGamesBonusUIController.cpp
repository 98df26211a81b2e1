/*
 * Fills a bonus panel from the run's games list and the account's connected ids. SetupMenu makes
 * the tiles on the first call that finds games, then marks them and sets the text;
 * RefreshConnectedGames repeats just the marking and the text. The tiles follow the games list as
 * it stood at that first filling, and gameItems keeps them for later marking.
 */
#include "network/screens/MoreGamesBonusUIController.h"

#include <algorithm>
#include <cctype>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "network/screens/GameItemController.h"

namespace network {

namespace {
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Only gameId is lowered here, so the connected ids have to be lowercase already to match.
bool Listed(const MoreGamesBonusUIController::ConnectedGames& connected, const std::string& gameId) {
  if (!connected) return false;
  const std::string lower = Lower(gameId);
  return std::find(connected->begin(), connected->end(), lower) != connected->end();
}

int Count(const MoreGamesBonusUIController::ConnectedGames& connected) {
  return connected ? static_cast<int>(connected->size()) : 0;
}
}  // namespace

// With kBonusGames at 4, no connected game gives "4 more games", 3 give "1 more game", and 4 or
// more give the congratulations.
std::string MoreGamesBonusUIController::GetClaimBonusText(int connectedGames) {
  const int remaining = kBonusGames - connectedGames;
  if (remaining >= 2) return "You can claim the bonus for " + std::to_string(remaining) + " more games.";
  if (remaining == 1) return "You can claim the bonus for " + std::to_string(remaining) + " more game.";
  return "Congratulations, you claimed all the bonuses!";
}

// Clears the old marks first, so a game no longer connected loses its own. Marked tiles go to the
// front one after another and so end in reverse order: A, B, C, D with B and D marked becomes D,
// B, A, C.
void MoreGamesBonusUIController::Mark(const ConnectedGames& connectedGames) {
  for (auto& tile : gameItems)
    if (GameItemController* t = tile.Get()) t->UnsetCheckIcon();
  for (auto& tile : gameItems) {
    GameItemController* t = tile.Get();
    if (!t || !t->itemData) continue;
    if (Listed(connectedGames, t->itemData->GameId.value_or("")) || MoreGamesUIController::IsThisGame(*t->itemData)) {
      t->SetCheckIcon();
      t->gameObject()->transform().SetAsFirstSibling();
    }
  }
}

bool MoreGamesBonusUIController::SetupMenu(bool isPopIn, const ConnectedGames& connectedGames) {
  if (engine::GameObject* go = buttonsPanel.Get()) go->SetActive(isPopIn);
  const auto& games = MoreGamesUIController::AvailableGames();
  // Returns before a tile is made, so gameItems stays empty and a later call can still build the
  // tiles.
  if (games.empty()) {
    if (engine::GameObject* go = couldNotLoadPanel.Get()) go->SetActive(true);
    if (engine::GameObject* go = gamesPanel.Get()) go->SetActive(false);
    return false;
  }
  if (gameItems.empty()) {
    engine::GameObject* root = gameListRoot.Get();
    if (root && gameItemTemplate)
      for (const auto& game : games) {
        GameItemController* tile = gameItemTemplate(root->transform());
        if (!tile) continue;
        tile->SetForItem(game);
        gameItems.emplace_back(tile);
        allGames.emplace_back(tile->gameObject());
      }
  }
  Mark(connectedGames);
  if (engine::GameObject* go = couldNotLoadPanel.Get()) go->SetActive(false);
  if (engine::GameObject* go = gamesPanel.Get()) go->SetActive(true);
  if (engine::Text* text = remainingGamesToClaimText.Get()) text->text = GetClaimBonusText(Count(connectedGames));
  return true;
}

void MoreGamesBonusUIController::RefreshConnectedGames(const ConnectedGames& connectedGames) {
  Mark(connectedGames);
  if (engine::Text* text = remainingGamesToClaimText.Get()) text->text = GetClaimBonusText(Count(connectedGames));
}

}  // namespace network
