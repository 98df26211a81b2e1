// The coin wallet as the rest of the level sees it: its coins, crediting, paying, and the
// notice of every change.
#pragma once
#include "engine/Event.h"

namespace game {

class ICoinsChanger {
 public:
  virtual ~ICoinsChanger() = default;
  virtual int Coins() const = 0;
  // Adds and raises the coins-changed event; does not save.
  virtual void AddCoins(int value) = 0;
  // Subtracts, never below 0, raises the event and saves.
  virtual void Reduce(int value) = 0;
  virtual bool CheckPurchase(int value) const = 0;
};

class ICoinsEvent {
 public:
  virtual ~ICoinsEvent() = default;
  virtual engine::Event<int>& OnCoinsChanged() = 0;
};

}  // namespace game
