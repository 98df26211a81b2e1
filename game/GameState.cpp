/*
 * Gives each game state a fixed name; a value outside the enum, such as a cast 7, comes out as
 * "Unknown".
 */
#include "game/GameState.h"

namespace game {

const char* ToString(GameState state) {
  switch (state) {
    case GameState::None: return "None";
    case GameState::Setup: return "Setup";
    case GameState::Tutorial: return "Tutorial";
    case GameState::GameLoop: return "GameLoop";
    case GameState::GameFail: return "GameFail";
    case GameState::GameComplete: return "GameComplete";
    case GameState::GameSave: return "GameSave";
  }
  return "Unknown";
}

}  // namespace game
