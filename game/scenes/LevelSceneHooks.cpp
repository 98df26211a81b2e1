#include "game/scenes/LevelSceneHooks.h"

#include <utility>

#include "engine/Log.h"

namespace game {

void LevelSceneHooks::Add(Hook hook) {
  if (hook) hooks_.push_back(std::move(hook));
}

void LevelSceneHooks::RunAfterBuild(const BuiltLevelScene& scene) const {
  // A hook may add another: it joins from the next level scene on.
  const std::vector<Hook> hooks = hooks_;
  for (const Hook& hook : hooks) {
    try {
      hook(scene);
    } catch (...) {
      engine::Log::CurrentException("level scene hook of " + scene.sceneName);
    }
  }
}

}  // namespace game
