#include "game/level/coins/CoinsController.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {
int Saturate(long long v) {
  return static_cast<int>(std::clamp<long long>(v, 0, std::numeric_limits<int>::max()));
}
}  // namespace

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
