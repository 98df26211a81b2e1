// A state machine that only records and raises, for the plain objects that listen to it.
#pragma once
#include "game/IGameState.h"

namespace vktest {

class FakeStateMachine : public game::IGameStateChanger {
 public:
  engine::Event<game::GameState>& OnStateChanged() override { return changed; }
  game::GameState CurrentState() const override { return state; }
  void SetState(game::GameState s) override {
    state = s;
    changed.Raise(s);
  }
  engine::Event<game::GameState> changed;
  game::GameState state = game::GameState::None;
};

}  // namespace vktest
