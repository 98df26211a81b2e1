/*
 * Moves coins toward a target by id and position alone, leaving the objects behind the ids to the
 * returnToPool callback. Tick advances and credits them, AddCoin pays the wallet and bumps the
 * icon scale, and Clear ends the flight until the next Setup.
 */
#include "game/level/coins/CoinFlight.h"

#include <algorithm>
#include <limits>

namespace game {

using engine::Vec3;

void CoinFlight::Setup(ICoinsChanger* wallet) {
  wallet_ = wallet;
  // These coins are dropped without calling returnToPool_, so an owner that still has some in
  // flight must return them first.
  coins_.clear();
  levelCoinsReward_ = 0;
  closed_ = false;
}

bool CoinFlight::Add(CoinId id, Vec3 position) {
  if (closed_) {
    if (returnToPool_) returnToPool_(id);
    return false;
  }
  coins_.push_back({id, position});
  return true;
}

void CoinFlight::Tick(float dt, Vec3 target) {
  // The factor is clamped: after a long frame the icon lands on its rest scale instead of
  // overshooting and diverging.
  iconScale_ = iconScale_ + (Vec3::One() - iconScale_) * engine::math::Clamp01(dt * 5.0f);
  // At the default speed 5, a 0.1 s frame covers half the way, and one of 0.2 s or more lands on
  // the target at once.
  const float t = engine::math::Clamp01(dt * settings_.speedMove);
  for (size_t i = 0; i < coins_.size();) {
    Coin& c = coins_[i];
    c.position = Vec3::Slerp(c.position, target, t);
    const float dx = c.position.x - target.x, dy = c.position.y - target.y;
    if (dx * dx + dy * dy < settings_.arriveDistance * settings_.arriveDistance) {
      // The id is copied because erasing leaves c referring to a different coin or past the end.
      CoinId id = c.id;
      coins_.erase(coins_.begin() + static_cast<long>(i));
      if (returnToPool_) returnToPool_(id);
      AddCoin(settings_.coinValue);
      continue;  // the next coin moved into this index
    }
    ++i;
  }
}

void CoinFlight::AddCoin(int value) {
  iconScale_ += Vec3::One() * settings_.valueAddScale;
  // The limit applies to the vector's length: three quick bumps from 1 give 1.45 per axis, length
  // 2.51, which is cut to 2.5, about 1.44 per axis.
  iconScale_ = Vec3::ClampMagnitude(iconScale_, settings_.maxScale);
  if (wallet_) wallet_->AddCoins(value);
  levelCoinsReward_ = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(levelCoinsReward_) + value, 0, std::numeric_limits<int>::max()));
}

void CoinFlight::Clear() {
  std::vector<Coin> returning;
  returning.swap(coins_);
  for (const Coin& c : returning)
    if (returnToPool_) returnToPool_(c.id);
  closed_ = true;
}

}  // namespace game
