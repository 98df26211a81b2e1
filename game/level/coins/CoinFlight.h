// The coins on their way to the HUD's coin icon, apart from the user interface: each curves
// toward the icon, and one that comes within 50 pixels is returned to its pool and credits 3
// coins, bumping the icon. Once the level is over the flight is closed: coins in the air and
// coins that would still join go back to the pool uncredited.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "game/level/coins/ICoinsChanger.h"

namespace game {

struct CoinFlightSettings {
  float valueAddScale = 0.15f;  // added to each axis of the icon's scale per credited batch
  float maxScale = 2.5f;        // longest the icon's scale vector may be (uniform s: s x sqrt 3)
  float speedMove = 5;
  float arriveDistance = 50;    // screen pixels, in x and y
  int coinValue = 3;
};

class CoinFlight {
 public:
  using CoinId = std::uint64_t;
  struct Coin {
    CoinId id;
    engine::Vec3 position;  // screen space
  };

  CoinFlight(CoinFlightSettings settings, std::function<void(CoinId)> returnToPool)
      : settings_(settings), returnToPool_(std::move(returnToPool)) {}

  // A new level: the wallet, no coins, the reward count at 0, open.
  void Setup(ICoinsChanger* wallet);
  // A coin joins the flight; once closed it goes straight back to its pool, uncredited.
  bool Add(CoinId id, engine::Vec3 position);
  // One frame toward the icon at `target`.
  void Tick(float dt, engine::Vec3 target);
  // Bumps the icon and credits value (also the fail screen's consolation coins).
  void AddCoin(int value);
  // Returns every coin in flight, uncredited, in order, and closes the flight.
  void Clear();

  const std::vector<Coin>& Coins() const { return coins_; }
  engine::Vec3 IconScale() const { return iconScale_; }
  void SetIconScale(engine::Vec3 scale) { iconScale_ = scale; }
  int LevelCoinsReward() const { return levelCoinsReward_; }
  bool Closed() const { return closed_; }
  const CoinFlightSettings& Settings() const { return settings_; }

 private:
  CoinFlightSettings settings_;
  std::function<void(CoinId)> returnToPool_;
  ICoinsChanger* wallet_ = nullptr;
  std::vector<Coin> coins_;
  engine::Vec3 iconScale_ = engine::Vec3::One();
  int levelCoinsReward_ = 0;
  bool closed_ = false;
};

}  // namespace game
