// The boot scene's objects: the boot camera and the loader that holds it. The program registers
// this builder under the boot scene's name.
#pragma once
#include "engine/Scene.h"

namespace core {

inline constexpr const char* kBootSceneName = "Boot";

void BuildBootScene(const engine::Scene& scene);

// Whether the boot went all the way: LoadedGame was reached and the loader is gone.
bool BootFinished();

}  // namespace core
