// What analytics registers before the engine boots, called explicitly by the program: the
// earliest start-up phase's hooks of the app-analytics adapter (its provider factory) and of the
// retention detector (its first-priority and after-analytics actions).
#pragma once
#include "engine/Engine.h"

namespace analytics {

void RegisterProviders(engine::Engine& engine);

}  // namespace analytics
