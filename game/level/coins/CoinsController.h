// The coins of the level, kept in the save file between levels under "CointsValueKey". Load
// sets the wallet from the file (loading twice never doubles it), and every sum saturates at
// the largest int instead of wrapping.
#pragma once
#include "engine/Event.h"
#include "engine/Stores.h"
#include "game/IGameState.h"
#include "game/level/coins/ICoinsChanger.h"

namespace game {

inline constexpr const char* kCoinsValueKey = "CointsValueKey";

class CoinsController : public ICoinsChanger, public ICoinsEvent {
 public:
  // The save file (the game's by default) must outlive the wallet. With a state event the
  // wallet loads at Setup, empties (saved) at GameComplete and saves at GameSave.
  explicit CoinsController(engine::SaveFile& save, IGameStateEvent* stateEvent = nullptr);
  explicit CoinsController(IGameStateEvent* stateEvent) : CoinsController(engine::Stores::Save(), stateEvent) {}
  CoinsController(const CoinsController&) = delete;
  CoinsController& operator=(const CoinsController&) = delete;

  void OnGameStateChange(GameState state);
  // The installer's teardown: the state subscription goes.
  void Destroy() { stateConnection_.Disconnect(); }

  int Coins() const override { return coins_; }
  void AddCoins(int value) override;
  void Reduce(int value) override;
  bool CheckPurchase(int value) const override { return coins_ >= value; }
  engine::Event<int>& OnCoinsChanged() override { return onCoinsChanged_; }

  // The saved coins (a negative saved value reads as 0), then the event.
  void Load();
  void Save();

 private:
  engine::SaveFile& save_;
  engine::Event<int> onCoinsChanged_;
  engine::ScopedConnection stateConnection_;
  int coins_ = 0;
};

}  // namespace game
