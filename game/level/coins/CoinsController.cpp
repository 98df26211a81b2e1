/*
 * Holds the balance in memory, announces each change through onCoinsChanged_ and follows the game
 * state to load, empty or save it. AddCoins leaves the save file alone, while Reduce writes to it
 * at once.
 */
#include "game/level/coins/CoinsController.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {
// Sums arrive as long long, so they cannot overflow before being clamped; the lower bound is 0, so
// reducing 10 by 25 leaves 0.
int Saturate(long long v) {
  return static_cast<int>(std::clamp<long long>(v, 0, std::numeric_limits<int>::max()));
}
}  // namespace

CoinsController::CoinsController(engine::SaveFile& save, IGameStateEvent* stateEvent) : save_(save) {
  if (stateEvent)
    stateConnection_ = stateEvent->OnStateChanged().Connect([this](GameState state) { OnGameStateChange(state); });
}

void CoinsController::OnGameStateChange(GameState state) {
  switch (state) {
    case GameState::Setup:
      Load();
      break;
    case GameState::GameComplete:
      // Reducing by the whole balance brings it to 0, notifies listeners and saves in one call.
      Reduce(coins_);
      break;
    case GameState::GameSave:
      Save();
      break;
    default:
      break;
  }
}

void CoinsController::AddCoins(int value) {
  coins_ = Saturate(static_cast<long long>(coins_) + value);
  onCoinsChanged_.Raise(coins_);
}

void CoinsController::Reduce(int value) {
  coins_ = Saturate(static_cast<long long>(coins_) - value);
  onCoinsChanged_.Raise(coins_);
  Save();
}

void CoinsController::Load() {
  coins_ = Saturate(save_.GetInt(kCoinsValueKey, 0));
  onCoinsChanged_.Raise(coins_);
}

void CoinsController::Save() { save_.SetInt(kCoinsValueKey, coins_); }

}  // namespace game
