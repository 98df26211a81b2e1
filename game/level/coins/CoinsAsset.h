// The coins' flight on the user interface: each coin taken from the pool where a voxel broke
// flies under the main canvas to the HUD's coin icon, credits 3 coins on arrival and bumps the
// icon; the fail screen's consolation coins go through AddCoin too. At the end of a level the
// coins in the air, and any that would still join, return to their pool uncredited.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/IGameState.h"
#include "game/Tick.h"
#include "game/level/coins/CoinFlight.h"
#include "game/level/coins/ICoinsChanger.h"

namespace game {

class CoinsAsset : public ITick {
 public:
  CoinsAsset() = default;
  CoinsAsset(const CoinsAsset&) = delete;
  CoinsAsset& operator=(const CoinsAsset&) = delete;

  // Asset data.
  float _valueAddScale = 0.15f;
  float _maxScale = 2.5f;
  float _speedMove = 5;

  // Keeps the references, zeroes the level's reward count, empties the flight, joins the
  // updater's per-frame set and clears itself when the level fails or is completed.
  void Setup(IUpdater& updater, IGameStateChanger& stateChanger, engine::RectTransform* target,
             ICoinsChanger* coinsChanger, engine::Canvas* canvas);
  // The same without the level's updater and state (tests; Tick is then called by hand).
  void Setup(engine::RectTransform* target, ICoinsChanger* coinsChanger, engine::Canvas* canvas);
  void OnGameStateChange(GameState state);
  // A coin object from the pool joins the flight, re-parented under the canvas where it is.
  void AddCoinsToList(engine::GameObject* coin);
  void Tick() override;
  void AddCoin(int value);
  // Every coin in flight back to its pool, uncredited; later coins go back at once. The state
  // subscription goes.
  void Clear();

  int LevelCoinsReward() const { return flight_.LevelCoinsReward(); }
  int MultiplierCoins() const { return multiplierCoins_; }
  size_t InFlight() const { return flight_.Coins().size(); }
  bool Closed() const { return flight_.Closed(); }

 private:
  void Return(CoinFlight::CoinId id);
  CoinFlight flight_{{}, [this](CoinFlight::CoinId id) { Return(id); }};
  std::unordered_map<CoinFlight::CoinId, engine::Ref<engine::GameObject>> coins_;
  CoinFlight::CoinId nextId_ = 1;
  engine::Ref<engine::RectTransform> target_;
  engine::Ref<engine::Canvas> canvas_;
  int multiplierCoins_ = 0;
  engine::ScopedConnection stateConnection_;
};

}  // namespace game
