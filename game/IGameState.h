// The level's state as its objects see it: an event that reports each new state, and for the
// few that drive the level, the current state and the way to change it.
#pragma once
#include "engine/Event.h"
#include "game/GameState.h"

namespace game {

class IGameStateEvent {
 public:
  virtual ~IGameStateEvent() = default;
  // Handlers receive the new state, in subscription order, after the state's own work is done.
  virtual engine::Event<GameState>& OnStateChanged() = 0;
};

class IGameStateChanger : public IGameStateEvent {
 public:
  virtual GameState CurrentState() const = 0;
  virtual void SetState(GameState state) = 0;
};

}  // namespace game
