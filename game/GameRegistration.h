// What the game registers before the engine boots, called explicitly by the program: the level
// loader's hook for the earliest start-up phase (which joins the core loader's first-priority
// list), the between-levels scene and the slingshot band's link template. The level scenes
// register on their own (game/scenes/LevelScene.h), as tests bring stand-ins of theirs.
#pragma once
#include "engine/Engine.h"

namespace game {

void RegisterGame(engine::Engine& engine);

}  // namespace game
