// The level's state, heard by every object of the level through IGameStateEvent.
#pragma once
#include <cstdint>

namespace game {

enum class GameState : std::int32_t {
  None = 0,          // before the first state is set
  Setup = 1,         // the lobby of the level
  Tutorial = 2,      // the first-run tutorial with the live slingshot
  GameLoop = 3,      // normal play
  GameFail = 4,      // ammunition spent and the last projectile gone
  GameComplete = 5,  // the model was destroyed past its win fraction
  GameSave = 6,      // the level is being left
};

const char* ToString(GameState state);

}  // namespace game
