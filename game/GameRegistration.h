// What the game registers before the engine boots, called explicitly by the program: the level
// loader's hook for the earliest start-up phase (which joins the core loader's first-priority
// list), the between-levels scene, the level scenes and the slingshot band's link template.
#pragma once
#include "engine/Engine.h"

namespace game {

void RegisterGame(engine::Engine& engine);

}  // namespace game
